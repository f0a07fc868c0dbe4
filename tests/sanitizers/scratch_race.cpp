// A deliberate data race, built only under ThreadSanitizer: a counter of ours that a GLib thread
// and the main thread both change with nothing ordering them. The run must report it, which shows
// that the suppressions for the system libraries do not hide a race in our own code.
#include <glib.h>

#include <atomic>

namespace {

int g_unguarded_count = 0;  // no lock, no atomic: the race
// Relaxed, so it orders the two writes in time without creating an edge ThreadSanitizer counts.
std::atomic<bool> g_first_written{false};

gpointer count_on_the_glib_thread(gpointer) {
  ++g_unguarded_count;
  g_first_written.store(true, std::memory_order_relaxed);
  return nullptr;
}

}  // namespace

int main() {
  GThread* thread = g_thread_new("racer", count_on_the_glib_thread, nullptr);
  while (!g_first_written.load(std::memory_order_relaxed)) {
  }
  ++g_unguarded_count;
  g_thread_join(thread);
  return 0;
}
