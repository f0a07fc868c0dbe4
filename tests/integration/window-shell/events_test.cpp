// Named events: from native code to the pages of two windows, between pages, and unlisten.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace qf::shell::testing {
namespace {

// The driver thread emits events and collects the pages' reports while run() holds the main
// thread. The results are compared only after run() returns, so the locals they share need no
// lock.
TEST(Events, ReachTheListeningPagesOfEveryWindow) {
  Harness h;
  Shell shell(h.config());
  shell.set_command_handler(h.handler());
  std::map<std::string, std::optional<Json>> got;
  Result<void> bad_name;
  std::size_t late_pings = 0;
  // Declared after shell and h, so it is destroyed first and joins its thread while both still
  // exist.
  Driver driver;
  shell.set_setup([&](App& app) -> Result<void> {
    for (const char* label : {"one", "two"}) {
      auto window = app.create_window(describe(label, std::string("events.html#") + label, label));
      if (!window) return std::unexpected(window.error());
    }
    driver.start(app, [&](App& a) {
      // Both pages must have reported in before the first ping goes out. If one does not, the
      // early return lets Driver end the loop with 99, and the check on run() fails.
      if (!h.next_report("ready-one") || !h.next_report("ready-two")) return;
      EXPECT_TRUE(a.emit("ping", Json{{"n", 1}}).has_value());
      for (const char* name : {"ping-one", "ping-two", "pong-two", "unlistened-two"}) {
        got[name] = h.next_report(name);
      }
      // Window two has stopped listening to ping; a probe behind the second ping shows that
      // the ping passed it by.
      EXPECT_TRUE(a.emit("ping", Json{{"n", 2}}).has_value());
      EXPECT_TRUE(a.emit("probe", Json{{"n", 3}}).has_value());
      got["ping-one-2"] = h.next_report("ping-one");
      got["probe-two"] = h.next_report("probe-two");
      got["probe-one"] = h.next_report("probe-one");
      late_pings = h.waiting("ping-two");
      bad_name = a.emit("no spaces", nullptr);
      // Must be the body's last step: it comes before Driver's own exit(99), and everything the
      // checks read has been written by now.
      a.exit(0);
    });
    return {};
  });
  EXPECT_EQ(shell.run(), 0);

  const std::pair<const char*, Json> expected[] = {
      {"ping-one", {{"n", 1}}},
      {"ping-two", {{"n", 1}}},
      {"pong-two", {{"event", "pong"}, {"payload", {{"from", "one"}}}}},
      {"unlistened-two", nullptr},
      {"ping-one-2", {{"n", 2}}},
      {"probe-two", {{"n", 3}}},
      {"probe-one", {{"n", 3}}},
  };
  for (const auto& [name, value] : expected) {
    // A report that never came is an empty optional, while unlistened-two is expected to arrive
    // carrying null. This check keeps the two apart and guards the dereference.
    ASSERT_TRUE(got[name].has_value()) << name;
    EXPECT_EQ(*got[name], value) << name;
  }
  EXPECT_EQ(late_pings, 0u);
  EXPECT_FALSE(bad_name.has_value());
}

}  // namespace
}  // namespace qf::shell::testing
