#pragma once
// The asynchronous runtime: a small worker pool for task commands and a blocking pool for jobs
// that wait on the network or the credential store. Its owner stops it from a thread of its own:
// a pool thread that tries ends the process as a broken invariant.

#include <functional>
#include <memory>
#include <string>

namespace qf::shell {

class Runtime {
 public:
  // Diagnostic lines begin with log_prefix.
  explicit Runtime(std::string log_prefix = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs task on a worker thread.
  void spawn(std::function<void()> task);
  // Runs job on a blocking-pool thread.
  void spawn_blocking(std::function<void()> job);

  // Stops taking work: tasks not yet started are dropped, running ones are waited for. The shell
  // calls it when its event loop has ended; later spawns are dropped.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf::shell
