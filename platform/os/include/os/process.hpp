#pragma once
// Child processes: arguments one by one, never through a shell.

#include <chrono>
#include <expected>
#include <string>
#include <vector>

namespace qf::os {

enum class Stdio { kInherit, kDiscard };

struct StdioSetup {
  Stdio in = Stdio::kInherit;
  Stdio out = Stdio::kInherit;
  Stdio err = Stdio::kInherit;
};

struct Captured {
  std::string out;  // standard output bytes
  int exit_code = -1;
};

// Runs argv with empty standard input and captured standard output (standard error captured and
// dropped); waits up to `limit`, then kills it. The error is the system's text when it cannot
// start.
[[nodiscard]] std::expected<Captured, std::string> run_captured(
    const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// Runs argv and waits for it to end; gives its exit code (-1 when killed by a signal).
[[nodiscard]] std::expected<int, std::string> run_and_wait(const std::vector<std::string>& argv,
                                                           StdioSetup stdio);

// Starts argv and does not wait; the child is reaped in the background, no handle is kept.
[[nodiscard]] std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv,
                                                              StdioSetup stdio);

}  // namespace qf::os
