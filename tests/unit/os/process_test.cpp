/*
 * Tests the ways to run another program: capturing its output under a time limit, waiting for its
 * exit code, and starting it detached. Small shell scripts serve as the children. A program that
 * cannot start is an error, while one that ends badly still gives a result with an exit code.
 */
#include "os/process.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RunCaptured, PassesEveryArgumentAsItIs) {
  // The word "sh" after the script becomes $0, and the rest arrive as "$@". The pairs of brackets
  // show the borders: the empty argument stays as [], and $(id) is not expanded. The oops goes to
  // standard error and must not appear in the captured output.
  const auto run = qf::os::run_captured(
      {"/bin/sh", "-c", "printf '[%s]' \"$@\"; echo oops >&2", "sh", "a b", "", "$(id)", "-x"},
      10s);
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(run->out, "[a b][][$(id)][-x]");
  EXPECT_EQ(run->exit_code, 0);
}

TEST(RunCaptured, GivesAnEmptyStandardInputAndTheExitCode) {
  // cat ends at once only because its input is empty; if it waited for input, the run would reach
  // the limit and not give 4.
  const auto run = qf::os::run_captured({"/bin/sh", "-c", "cat; exit 4"}, 10s);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->out, "");
  EXPECT_EQ(run->exit_code, 4);
}

TEST(RunCaptured, EndsAChildThatOutlivesTheLimit) {
  // exec replaces the shell with sleep, so the child that gets ended is the one that sleeps.
  // Running out of time is a result with code -1, not an error.
  const auto run = qf::os::run_captured({"/bin/sh", "-c", "printf x; exec sleep 60"}, 200ms);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->exit_code, -1);
}

TEST(RunCaptured, ReportsAProgramThatCannotStart) {
  const auto run = qf::os::run_captured({"qf-no-such-program-here"}, 10s);
  ASSERT_FALSE(run.has_value());
  EXPECT_NE(run.error().find("No such file or directory"), std::string::npos) << run.error();
}

TEST(RunAndWait, GivesTheExitCode) {
  const qf::os::StdioSetup quiet{qf::os::Stdio::kDiscard, qf::os::Stdio::kDiscard,
                                 qf::os::Stdio::kDiscard};
  struct Case {
    const char* script;
    int code;
  };
  // In the last script the shell kills itself with a signal and so has no exit code, which is
  // given as -1.
  const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", -1}};
  for (const auto& c : cases) {
    const auto code = qf::os::run_and_wait({"/bin/sh", "-c", c.script}, quiet);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, c.code) << c.script;
  }
  EXPECT_FALSE(qf::os::run_and_wait({"qf-no-such-program-here"}, quiet).has_value());
}

// The state letter of /proc/<pid>/stat, or 0 when the process is gone.
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The program name stands in parentheses and may itself hold spaces or a parenthesis, so the
  // last one is searched. In "42 (sh) S" it is at index 6 and the state at index 8.
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

TEST(SpawnDetached, LeavesNoZombieBehind) {
  const fs::path dir = fs::temp_directory_path() / ("qf-os-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path pid_file = dir / "pid";
  // The child writes its process id to a temporary name and then renames it. The file is therefore
  // complete once it exists, and the test cannot read an empty one.
  const auto started = qf::os::spawn_detached(
      {"/bin/sh", "-c", "echo $$ > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"", "sh", pid_file.string()},
      {qf::os::Stdio::kDiscard, qf::os::Stdio::kDiscard, qf::os::Stdio::kDiscard});
  ASSERT_TRUE(started.has_value()) << started.error();

  // Wait (generously) for the child to report, then for it to be reaped.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(pid_file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(fs::exists(pid_file));
  const pid_t pid = std::stoi(read_file(pid_file));
  // A zombie still has its stat file, with the state Z, so this loop ends early only when the
  // child has been reaped. Both loops share one deadline of 20 seconds.
  while (process_state(pid) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(process_state(pid), 0) << "child " << pid << " was not reaped";
  fs::remove_all(dir);
}

TEST(SpawnDetached, ReportsAProgramThatCannotStart) {
  const auto started = qf::os::spawn_detached({"qf-no-such-program-here"}, {});
  ASSERT_FALSE(started.has_value());
  EXPECT_FALSE(started.error().empty());
}

}  // namespace
