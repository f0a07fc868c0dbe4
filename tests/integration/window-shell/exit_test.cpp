// How the event loop ends, and what callers see afterwards.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace qf::shell::testing {
namespace {

TEST(Exit, ClosingTheLastWindowEndsTheLoopWithZero) {
  Harness h;
  // Lives outside the inner block so that the handle outlasts the Shell; title() must then give an
  // error.
  std::optional<Window> kept;
  {
    Shell shell(h.config());
    shell.set_command_handler(h.handler());
    Driver driver;
    shell.set_setup([&](App& app) -> Result<void> {
      auto window = app.create_window(describe("main", "storage.html"));
      if (!window) return std::unexpected(window.error());
      kept = *window;
      driver.start(app, [&](App&) {
        // A fatal failure leaves only this lambda. Driver then calls exit(99), so run() still ends
        // instead of waiting for a window that nobody closes.
        ASSERT_TRUE(h.next_report("storage").has_value());
        EXPECT_TRUE(kept->close().has_value());
      });
      return {};
    });
    EXPECT_EQ(shell.run(), 0);
  }
  auto after = kept->title();
  EXPECT_FALSE(after.has_value());
}

TEST(Exit, ExitFromAnotherThreadEndsTheLoopWithItsCode) {
  Harness h;
  Shell shell(h.config());
  std::optional<App> handle;
  std::optional<Window> kept;
  shell.set_setup([&](App& app) -> Result<void> {
    handle = app;
    auto window = app.create_window(describe("main", "storage.html"));
    if (!window) return std::unexpected(window.error());
    kept = *window;
    // The thread holds its own copy of app and touches no local, so it may be detached. It can
    // call exit while setup is still running, and run() must return 7 in that case as well.
    std::thread([app]() mutable { EXPECT_TRUE(app.exit(7)); }).detach();
    return {};
  });
  EXPECT_EQ(shell.run(), 7);
  // The loop is gone: calls from other threads fail at once instead of waiting.
  std::thread([&] {
    EXPECT_FALSE(handle->exit(0));
    auto title = kept->title();
    ASSERT_FALSE(title.has_value());
    EXPECT_EQ(title.error(), "the desktop shell's event loop has ended");
    EXPECT_FALSE(handle->create_window(describe("late", "x.html")));
  }).join();
}

// The body runs in a child process, so the abort does not end the test program, and the message is
// matched against the child's stderr. gtest runs suites whose names end in DeathTest before the
// others.
TEST(ExitDeathTest, FailingSetupWritesItsErrorAndAborts) {
  Harness h;
  EXPECT_DEATH(
      {
        Shell shell(h.config());
        shell.set_setup([](App&) -> Result<void> { return std::unexpected("no main window"); });
        shell.run();
      },
      "Failed to setup app: no main window");
}

}  // namespace
}  // namespace qf::shell::testing
