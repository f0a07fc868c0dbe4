// Page calls: answers, refusals, built-in commands, the dropped call without the key and the
// sub-frame that has no page API.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace qf::shell::testing {
namespace {

// Runs one window on an embedded page until its page reports `report`.
Json run_page(Harness& h, const std::string& page, const std::string& report) {
  // The shell, its handler and the driver are locals here, and the lambdas below take them by
  // reference, which holds because run() returns only once the loop has ended.
  Shell shell(h.config());
  shell.set_command_handler(h.handler());
  std::optional<Json> got;
  Driver driver;
  shell.set_setup([&](App& app) -> Result<void> {
    auto window = app.create_window(describe("main", page, "Invoke test"));
    if (!window) return std::unexpected(window.error());
    // next_report blocks, so it must wait off the main thread: the loop in run() has to keep
    // serving the page, whose report arrives through the command handler.
    driver.start(app, [&](App& a) {
      got = h.next_report(report);
      a.exit(0);
    });
    return {};
  });
  // The code is 0 only if the body got as far as a.exit(0); a body that ends without it yields the
  // driver's 99.
  EXPECT_EQ(shell.run(), 0);
  // A page that never reported gives a null Json, so callers check is_object() before they read
  // members.
  return got.value_or(Json());
}

TEST(Invoke, AnswersEveryCallThatCarriesTheKey) {
  Harness h;
  StderrCapture errors;
  // The capture already exists when the shell starts, so lines logged during the whole run are in
  // it.
  Json r = run_page(h, "invoke.html", "invoke");
  ASSERT_TRUE(r.is_object()) << "the page reported nothing";

  // These two build the shape in which the page reports a settled call. The type of the error is
  // compared as well as its text, so a refusal that reaches the page as anything but a string
  // fails.
  const auto ok = [](Json value) { return Json{{"ok", true}, {"value", std::move(value)}}; };
  const auto refused = [](const char* text) {
    return Json{{"ok", false}, {"type", "string"}, {"error", text}};
  };
  // Some expected values come from the set-up and change with it: "Invoke test" is the title and
  // "main" the label that run_page gives its window, and "forbidden" is the command
  // TestPermissions refuses.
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
  // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it; the name tells
  // which case failed.
  for (const auto& [name, expected] : cases) EXPECT_EQ(r[name], expected) << name;

  EXPECT_EQ(r["frozen"], true);
  // The page API is the only global; the invoke key is on none.
  EXPECT_EQ(r["globals"], Json::array({"__MORVEK_SHELL__"}));
  EXPECT_EQ(r["dropped_settled"], false) << "a call without the key must get no answer";

  // The permission check notes the origin as the shell saw it, so this tests the shell's view of
  // the caller and not what the page says of itself.
  auto origin = h.permissions->origin_of("echo");
  ASSERT_TRUE(origin.has_value());
  EXPECT_TRUE(origin->local);
  EXPECT_EQ(origin->url, "morvek-app://localhost/invoke.html");

  const std::string log = errors.text();
  EXPECT_NE(log.find("dropped a page call without the invoke key (window `main`)"),
            std::string::npos)
      << log;
}

// What a command sees of the page's arguments is what their JSON text says: integral numbers are
// integers, undefined is absent, a date is its text, typed arrays are raw bodies; and an unpaired
// surrogate is U+FFFD, as the web reads such a text.
TEST(Invoke, ArgumentsReadAsTheirJsonText) {
  Harness h;
  Json r = run_page(h, "args.html", "args");
  ASSERT_TRUE(r.is_object()) << "the page reported nothing";

  // Texts are compared byte for byte, so key order and number format count. In "large",
  // 9223372036854776000 is above the signed 64-bit maximum but fits an unsigned one and stays an
  // integer, while 1.8446744073709552e+19 fits neither and is a floating-point number. A null or
  // undefined argument becomes {}, but a null inside one stays null. The literal of
  // "lone_surrogate" is split because the b would otherwise be read as a further digit of the \xBD
  // escape.
  const std::pair<const char*, std::string> cases[] = {
      {"text", R"({"e":"","q":"\"\\\n\t/","s":"ü€😀"})"},
      {"nul", R"({"s":"a\u0000b"})"},
      {"lone_surrogate",
       "{\"s\":\"a\xEF\xBF\xBD"
       "b\"}"},
      {"lone_low", "{\"s\":\"\xEF\xBF\xBDx\",\"t\":[\"\xF0\x9F\x98\x80\xEF\xBF\xBD\"]}"},
      {"cut_emoji", "{\"s\":\"aaa\xEF\xBF\xBD\"}"},
      {"deep_lone",
       R"({"d":)" + std::string(100, '[') + "\"x\xEF\xBF\xBD\"" + std::string(100, ']') + "}"},
      {"replacement", "{\"s\":\"\xEF\xBF\xBD\"}"},
      {"integers", R"({"a":0,"b":0,"c":7,"d":-7,"e":2,"f":1000,"g":9007199254740992,)"
                   R"("h":-9007199254740992})"},
      {"fractions", R"({"a":2.5,"b":-0.1,"c":1e-07,"d":0.3333333333333333})"},
      {"large", R"({"a":9223372036854776000,"b":1.8446744073709552e+19,)"
                R"("c":-9.223372036854776e+18,"d":18446744073709550000,"e":1e+21,"f":-1e+300})"},
      {"non_finite", R"({"a":null,"b":null,"c":null})"},
      {"literals", R"({"f":false,"n":null,"t":true})"},
      {"nested", R"({"list":[1,"x",null,null,[],{},{"k":[true]}],"o":{"1":"a","2":"b"},)"
                 R"("sparse":[1,null,null,2]})"},
      {"date", R"({"when":"2024-01-02T03:04:05.000Z"})"},
      {"boxed", R"({"b":{},"n":{},"s":{"0":"x"}})"},
      {"collections", R"({"m":{},"r":{},"s":{}})"},
      {"nested_bytes", R"({"b":{},"u":{"0":1,"1":2}})"},
      {"big_int", "{}"},
      {"cycle", "null"},
      {"deep", R"({"d":)" + std::string(100, '[') + "0" + std::string(100, ']') + "}"},
      {"top_null", "{}"},
      {"top_undefined", "{}"},
      {"top_string", R"("x")"},
      {"top_number", "5"},
      {"top_array", "[1,2]"},
      {"top_boolean", "true"},
      {"raw_view", "raw 08 07 06"},
      {"raw_buffer", "raw ff 00 80"},
      {"raw_int16", "raw fe ff"},
      {"raw_empty", "raw"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(r[name], expected) << name;
  EXPECT_EQ(r["big_length"], 1048576 + 11) << "a 1 MiB text arrives whole";
}

TEST(Invoke, SubFrameHasNoPageApiAndItsCallsAreDropped) {
  Harness h;
  StderrCapture errors;
  Json r = run_page(h, "frame.html", "frame");
  // The whole object is compared, so any further key in the report fails the test too.
  EXPECT_EQ(r, (Json{{"api", "undefined"}}));
  EXPECT_NE(errors.text().find("dropped a page call without the invoke key"), std::string::npos);
}

// A frame that keeps posting without the key costs one line when it starts and one when its
// document is gone.
TEST(Invoke, CallsWithoutTheKeyAreLoggedOncePerDocument) {
  Harness h;
  StderrCapture errors;
  Shell shell(h.config());
  shell.set_command_handler(h.handler());
  Driver driver;
  shell.set_setup([&](App& app) -> Result<void> {
    auto window = app.create_window(describe("main", "frame.html?calls=2000"));
    if (!window) return std::unexpected(window.error());
    // The window handle is copied into the body because the local in setup is gone once setup
    // returns, while the body runs on.
    driver.start(app, [&, w = *window](App& a) mutable {
      EXPECT_EQ(h.next_report("frame"), (Json{{"api", "undefined"}}));
      // Leaving the page ends the frame's document, which brings the summary line; the storage
      // report then shows that the next page is running before the shell exits.
      EXPECT_TRUE(w.navigate("morvek-app://localhost/storage.html").has_value());
      EXPECT_TRUE(h.next_report("storage").has_value());
      a.exit(0);
    });
    return {};
  });
  EXPECT_EQ(shell.run(), 0);
  const std::string log = errors.text();
  const std::string first = "dropped a page call without the invoke key (window `main`)";
  const auto at = log.find(first);
  ASSERT_NE(at, std::string::npos) << log.substr(0, 2000);
  // The search starts one past the first hit, so it finds only a repeat. The summary line does not
  // match, as it says "more page calls" where this text says "a page call".
  EXPECT_EQ(log.find(first, at + 1), std::string::npos) << "logged more than once";
  // Of the 2000 calls the first has its own line, which leaves 1999 for the summary.
  EXPECT_NE(log.find("dropped 1999 more page calls without the invoke key from a document that "
                     "is gone (window `main`)"),
            std::string::npos)
      << log.substr(0, 2000);
  // A line for each of the 2000 calls, at more than 50 bytes, would come to over 100000 bytes; the
  // bound also catches repeats in some other wording.
  EXPECT_LT(log.size(), 4096U);
}

}  // namespace
}  // namespace qf::shell::testing
