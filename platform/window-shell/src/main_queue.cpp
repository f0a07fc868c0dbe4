#include "main_queue.hpp"

#include <thread>
#include <vector>

#include "tsan_edge.hpp"

namespace qf::shell::detail {

namespace {
std::atomic<std::thread::id> g_main_thread{};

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
    if (!open_.load()) return false;
    id = next_id_++;
    waiting_.emplace(id, Message{std::move(run), std::move(cancel)});
  }
  // Always a queued source: g_main_context_invoke would run the work on this thread whenever the
  // main context happens to be free.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  auto* message = new PostedMessage{weak_from_this(), id};
  handed_over(message);  // the main loop takes it through GLib's own lock
  g_source_set_callback(source, &MainQueue::dispatch, message,
                        [](gpointer data) { delete static_cast<PostedMessage*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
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
    if (it == waiting_.end()) return;
    run = std::move(it->second.run);
    waiting_.erase(it);
  }
  try {
    run();
  } catch (const std::exception& e) {
    g_printerr("[window-shell] main-thread work failed: %s\n", e.what());
  } catch (...) {
    g_printerr("[window-shell] main-thread work failed\n");
  }
}

std::uint64_t MainQueue::add_abort(std::function<void()> abort) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = next_id_++;
  aborts_.emplace(id, std::move(abort));
  return id;
}

void MainQueue::remove_abort(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  aborts_.erase(id);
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
    for (auto& [id, abort] : aborts_) cancels.push_back(std::move(abort));
    aborts_.clear();
  }
  for (auto& cancel : cancels) cancel();
}

}  // namespace qf::shell::detail
