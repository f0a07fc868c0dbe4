/*
 * Carries work from other threads to the default GLib main context. A post stores its two
 * callbacks under an id and attaches a source that knows only that id; dispatch looks the id up
 * again on the main loop. Whoever removes the entry under the mutex, run_message or close, owns
 * the message, so either run or cancel is called, not both.
 */
#include "main_queue.hpp"

#include <thread>
#include <vector>

#include "owned.hpp"
#include "tsan_edge.hpp"

namespace qf::shell::detail {

namespace {
std::atomic<std::thread::id> g_main_thread{};

// The weak reference lets a source outlive the queue: its dispatch then does nothing.
struct PostedMessage {
  std::weak_ptr<MainQueue> queue;
  std::uint64_t id;
};
}  // namespace

void MainQueue::mark_main_thread() {
  g_main_thread.store(std::this_thread::get_id());
}

bool MainQueue::on_main_thread() {
  return g_main_thread.load() == std::this_thread::get_id();
}

void MainQueue::open() {
  open_.store(true);
}

bool MainQueue::post(std::function<void()> run, std::function<void()> cancel) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    // Tested under the mutex that close() holds, so no message can slip in after close() has
    // collected the waiting ones.
    if (!open_.load()) return false;
    id = next_id_++;
    waiting_.emplace(id, Message{std::move(run), std::move(cancel)});
  }
  // Always a queued source: g_main_context_invoke would run the work on this thread whenever the
  // main context happens to be free.
  GSourcePtr source(g_idle_source_new());
  // Idle sources start at a lower priority, which would let other events hold the posted work
  // back.
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  auto* message = new PostedMessage{weak_from_this(), id};
  handed_over(message);  // the main loop takes it through GLib's own lock
  g_source_set_callback(source.get(), &MainQueue::dispatch, message,
                        [](gpointer data) { delete static_cast<PostedMessage*>(data); });
  g_source_attach(source.get(), g_main_context_default());
  return true;
}

gboolean MainQueue::dispatch(gpointer data) {
  auto* message = static_cast<PostedMessage*>(data);
  taken_over(message);
  if (auto queue = message->queue.lock()) queue->run_message(message->id);
  return G_SOURCE_REMOVE;
}

void MainQueue::run_message(std::uint64_t id) {
  std::function<void()> run;
  {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(id);
    // close() has already taken this message.
    if (it == waiting_.end()) return;
    // Moved out so that the work runs without the lock and may itself post.
    run = std::move(it->second.run);
    waiting_.erase(it);
  }
  // An exception must not unwind through GLib's C frames.
  try {
    run();
  } catch (const std::exception& e) {
    g_printerr("%smain-thread work failed: %s\n", log_prefix_.c_str(), e.what());
  } catch (...) {
    g_printerr("%smain-thread work failed\n", log_prefix_.c_str());
  }
}

void MainQueue::park(std::function<void()> keep) {
  std::lock_guard lock(mutex_);
  parked_.push_back(std::move(keep));
}

void MainQueue::release_parked() {
  // The swapped-out callables are destroyed after the lock is released, so a destructor may call
  // back into the queue.
  std::vector<std::function<void()>> parked;
  {
    std::lock_guard lock(mutex_);
    parked.swap(parked_);
  }
}

void MainQueue::close() {
  std::vector<std::function<void()>> cancels;
  {
    std::lock_guard lock(mutex_);
    open_.store(false);
    for (auto& [id, message] : waiting_) {
      if (message.cancel) cancels.push_back(std::move(message.cancel));
    }
    waiting_.clear();
  }
  // Called outside the lock, as a cancel may use the queue again.
  for (auto& cancel : cancels) cancel();
}

}  // namespace qf::shell::detail
