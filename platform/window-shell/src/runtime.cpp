/*
 * Runs background work on two thread pools: four threads started up front for tasks, and up to 64
 * started on demand for blocking jobs. Both take closures from a mutex-guarded queue, run them
 * outside the lock and log what they throw. Shutdown drops waiting work and joins the threads, so
 * it must be called from a thread outside both pools.
 */
#include "window_shell/runtime.hpp"

#include <glib.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qf::shell {

namespace {

constexpr std::size_t kWorkers = 4;
constexpr std::size_t kMaxBlocking = 64;

// An exception that left a thread's function would terminate the process, so it ends here as a log
// line.
void run_guarded(const std::string& log_prefix, std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    g_printerr("%sa background task failed: %s\n", log_prefix.c_str(), e.what());
  } catch (...) {
    g_printerr("%sa background task failed\n", log_prefix.c_str());
  }
}

// Threads that take tasks from one queue. A fixed pool starts all its threads at once; a growing
// pool adds a thread when a task finds none idle, up to its limit.
class Pool {
 public:
  Pool(std::size_t limit, bool grows, const std::string& log_prefix)
      : limit_(limit), grows_(grows), log_prefix_(log_prefix) {
    if (!grows_) {
      std::lock_guard lock(mutex_);
      while (threads_.size() < limit_) start_thread();
    }
  }

  void push(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
      lock.unlock();
      return;  // the task is dropped; its captures end here
    }
    queue_.push_back(std::move(task));
    // A notified thread still counts as idle until it wakes, hence the comparison with the queue
    // length: with one idle thread and two queued tasks, 1 < 2 starts another.
    if (grows_ && idle_ < queue_.size() && threads_.size() < limit_) start_thread();
    lock.unlock();
    wake_.notify_one();
  }

  // Stops taking tasks, drops those not started, waits for running ones.
  void stop() {
    std::deque<std::function<void()>> dropped;
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      dropped.swap(queue_);
      threads.swap(threads_);
    }
    wake_.notify_all();
    // Done outside the lock, as destroying captures may run code that calls push.
    dropped.clear();
    for (auto& thread : threads) {
      if (thread.get_id() == std::this_thread::get_id()) {
        std::fputs("the runtime was stopped from one of its own threads\n", stderr);
        std::abort();
      }
      thread.join();
    }
  }

 private:
  void start_thread() {
    threads_.emplace_back([this] { work(); });
  }

  void work() {
    std::unique_lock lock(mutex_);
    while (true) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (stopping_) return;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      run_guarded(log_prefix_, task);
      // Destroys the captures before the mutex is taken again, and before the thread waits for
      // more work.
      task = nullptr;
      lock.lock();
    }
  }

  const std::size_t limit_;
  const bool grows_;
  const std::string& log_prefix_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace

struct Runtime::Impl {
  explicit Impl(std::string prefix) : log_prefix(std::move(prefix)) {}
  // Declared before the pools, which keep a reference to it that their threads read.
  const std::string log_prefix;
  Pool workers{kWorkers, false, log_prefix};
  Pool blocking{kMaxBlocking, true, log_prefix};
};

Runtime::Runtime(std::string log_prefix) : impl_(std::make_unique<Impl>(std::move(log_prefix))) {}

Runtime::~Runtime() {
  shutdown();
}

void Runtime::spawn(std::function<void()> task) {
  impl_->workers.push(std::move(task));
}

void Runtime::spawn_blocking(std::function<void()> job) {
  impl_->blocking.push(std::move(job));
}

void Runtime::shutdown() {
  // Blocking jobs finish first, so the workers still accept tasks that those jobs queue on their
  // way out.
  impl_->blocking.stop();
  impl_->workers.stop();
}

}  // namespace qf::shell
