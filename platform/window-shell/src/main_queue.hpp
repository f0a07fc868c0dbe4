#pragma once
// Messages to the main thread's event loop. Other threads post work; on the main thread work
// runs at once. Once the loop has ended, posting fails instead of waiting for ever.

#include <glib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

inline constexpr std::string_view kLoopGone = "the desktop shell's event loop has ended";

class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  // Queues run on the main loop. cancel runs instead (on the closing thread) when the loop ends
  // before run could. False when the loop is not running.
  bool post(std::function<void()> run, std::function<void()> cancel = {});
  // Before the loop opens: the prefix of the queue's diagnostic lines.
  void set_log_prefix(std::string prefix) { log_prefix_ = std::move(prefix); }
  void open();
  // Ends posting; every message still waiting is cancelled.
  void close();
  [[nodiscard]] bool is_open() const { return open_.load(); }

  // Keeps what may only be released on the main thread (its captures) until release_parked().
  void park(std::function<void()> keep);
  // Main thread: lets go of everything parked.
  void release_parked();

  static void mark_main_thread();
  static bool on_main_thread();

 private:
  struct Message {
    std::function<void()> run;
    std::function<void()> cancel;
  };
  static gboolean dispatch(gpointer data);
  void run_message(std::uint64_t id);

  std::string log_prefix_;
  std::atomic<bool> open_{false};
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Message> waiting_;
  std::vector<std::function<void()>> parked_;
};

// Runs work on the main thread and waits for its result: at once on the main thread, which never
// waits.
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

// Runs work on the main thread: at once there, else queued and not waited for. False when the
// loop no longer runs (work is dropped).
inline bool run_on_main(MainQueue& queue, std::function<void()> work) {
  if (MainQueue::on_main_thread()) {
    work();
    return true;
  }
  return queue.post(std::move(work));
}

}  // namespace qf::shell::detail
