#pragma once
// Messages to the main thread's event loop. Other threads post work and wait for its result;
// on the main thread work runs at once. Once the loop has ended, posting fails instead of waiting
// for ever.

#include <glib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

inline constexpr std::string_view kLoopGone = "the desktop shell's event loop has ended";

class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  // Queues run on the main loop. cancel runs instead (on the closing thread) when the loop ends
  // before run could. False when the loop is not running.
  bool post(std::function<void()> run, std::function<void()> cancel = {});
  void open();
  // Ends posting; every message still waiting is cancelled.
  void close();
  [[nodiscard]] bool is_open() const { return open_.load(); }

  // Work started on the main loop that finishes later: abort runs when the loop ends first.
  std::uint64_t add_abort(std::function<void()> abort);
  void remove_abort(std::uint64_t id);

  static void mark_main_thread();
  static bool on_main_thread();

 private:
  struct Message {
    std::function<void()> run;
    std::function<void()> cancel;
  };
  static gboolean dispatch(gpointer data);
  void run_message(std::uint64_t id);

  std::atomic<bool> open_{false};
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Message> waiting_;
  std::map<std::uint64_t, std::function<void()>> aborts_;
};

// Runs work on the main thread and waits for its result (at once when already there).
template <class T>
Result<T> call_on_main(MainQueue& queue, std::function<Result<T>()> work) {
  if (MainQueue::on_main_thread()) return work();
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto future = promise->get_future();
  bool posted =
      queue.post([promise, work = std::move(work)]() { promise->set_value(work()); },
                 [promise]() { promise->set_value(std::unexpected(std::string(kLoopGone))); });
  if (!posted) return std::unexpected(std::string(kLoopGone));
  return future.get();
}

// Like call_on_main, for work that finishes later on the main thread: start receives a
// completion function to call exactly once. On the main thread a nested loop waits for it.
template <class T>
Result<T> call_on_main_async(MainQueue& queue,
                             std::function<void(std::function<void(Result<T>)>)> start) {
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto future = promise->get_future();
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto complete = [promise, done](Result<T> result) {
    if (!done->exchange(true)) promise->set_value(std::move(result));
  };
  if (MainQueue::on_main_thread()) {
    start(complete);
    GMainContext* context = g_main_context_default();
    while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      g_main_context_iteration(context, TRUE);
    }
    return future.get();
  }
  auto fail = [complete]() { complete(std::unexpected(std::string(kLoopGone))); };
  std::uint64_t abort_id = queue.add_abort(fail);
  bool posted = queue.post([start = std::move(start), complete]() { start(complete); }, fail);
  if (!posted) fail();
  Result<T> result = future.get();
  queue.remove_abort(abort_id);
  return result;
}

}  // namespace qf::shell::detail
