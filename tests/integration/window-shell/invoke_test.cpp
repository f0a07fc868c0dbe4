// Page calls: answers, refusals, built-in commands, the dropped call without the key and the
// sub-frame that has no page API.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace qf::shell::testing {
namespace {

// Runs one window on an embedded page until its page reports `report`.
Json run_page(Harness& h, const std::string& page, const std::string& report) {
  Shell shell(h.config());
  shell.set_command_handler(h.handler());
  std::optional<Json> got;
  Driver driver;
  shell.set_setup([&](App& app) -> Result<void> {
    auto window = app.create_window(describe("main", page, "Invoke test"));
    if (!window) return std::unexpected(window.error());
    driver.start(app, [&](App& a) {
      got = h.next_report(report);
      a.exit(0);
    });
    return {};
  });
  EXPECT_EQ(shell.run(), 0);
  return got.value_or(Json());
}

TEST(Invoke, AnswersEveryCallThatCarriesTheKey) {
  Harness h;
  StderrCapture errors;
  Json r = run_page(h, "invoke.html", "invoke");
  ASSERT_TRUE(r.is_object()) << "the page reported nothing";

  const auto ok = [](Json value) { return Json{{"ok", true}, {"value", std::move(value)}}; };
  const auto refused = [](const char* text) {
    return Json{{"ok", false}, {"type", "string"}, {"error", text}};
  };
  const std::pair<const char*, Json> cases[] = {
      {"echo", ok({{"a", 1}, {"s", "ü"}})},
      {"no_args", ok(Json::object())},
      {"fail", refused("boom: the test command failed")},
      {"missing", refused("command missing not found")},
      {"forbidden", refused("command forbidden not allowed")},
      {"silent", refused("command silent ended without an answer")},
      {"async", ok({{"from_worker", true}, {"n", 5}})},
      {"raw", ok({{"raw_body", true}, {"size", 3}})},
      {"version", ok("1.2.3")},
      {"multi", ok(true)},
      {"join", ok("/a/c")},
      {"basename", ok("y")},
      {"title", ok("Invoke test")},
      {"windows", ok(Json::array({"main"}))},
      {"menu", refused("menu.popup: not offered on this platform")},
      {"activity", refused("window.activity_name: not offered on this platform")},
      {"unknown_builtin", refused("command window.nope not found")},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(r[name], expected) << name;

  EXPECT_EQ(r["frozen"], true);
  // The page API is the only global; the invoke key is on none.
  EXPECT_EQ(r["globals"], Json::array({"__MORVEK_SHELL__"}));
  EXPECT_EQ(r["dropped_settled"], false) << "a call without the key must get no answer";

  auto origin = h.permissions->origin_of("echo");
  ASSERT_TRUE(origin.has_value());
  EXPECT_TRUE(origin->local);
  EXPECT_EQ(origin->url, "morvek-app://localhost/invoke.html");

  const std::string log = errors.text();
  EXPECT_NE(log.find("dropped a page call without the invoke key (window `main`)"),
            std::string::npos)
      << log;
}

TEST(Invoke, SubFrameHasNoPageApiAndItsCallsAreDropped) {
  Harness h;
  StderrCapture errors;
  Json r = run_page(h, "frame.html", "frame");
  EXPECT_EQ(r, (Json{{"api", "undefined"}}));
  EXPECT_NE(errors.text().find("dropped a page call without the invoke key"), std::string::npos);
}

}  // namespace
}  // namespace qf::shell::testing
