/*
 * Checks how typed arguments are read out of a command's JSON. The tests wrap a JSON value in a
 * CommandInput with call_with, hand it to one of the args readers, and unpack the Result with
 * value_of for success or error_of for failure. Error texts are compared in full, so the command
 * name set in call_with and the one in kPrefix have to stay the same.
 */
#include "window_shell/args.hpp"

#include <gtest/gtest.h>

namespace qf::shell {
namespace {

CommandInput call_with(Json args, bool raw_body = false) {
  return CommandInput{.command = "morvek_open_app_window",
                      .args = std::move(args),
                      .raw_body = raw_body,
                      .caller = {},
                      .window = nullptr};
}

template <class T>
std::string error_of(const Result<T>& result) {
  // Success yields a marker text, so a reader that wrongly accepts its input shows up as a
  // mismatch in the caller's comparison.
  return result ? std::string("(no error)") : result.error();
}

template <class T>
T value_of(const Result<T>& result) {
  // A failed result is recorded here and T{} is returned so the test can go on. For the optional
  // readers T{} equals "not given", so where that is the expected value this check, not the
  // caller's comparison, catches the error.
  EXPECT_TRUE(result.has_value()) << result.error();
  return result ? *result : T{};
}

constexpr const char* kPrefix = "command morvek_open_app_window: ";

TEST(Args, RequiredString) {
  EXPECT_EQ(value_of(args::required_string(call_with({{"url", "https://x"}}), "url")), "https://x");
  // An explicit null counts as missing, while a value of another type gets its own message.
  const std::pair<Json, std::string> failures[] = {
      {Json::object(), "missing required argument `url`"},
      {{{"url", nullptr}}, "missing required argument `url`"},
      {{{"url", 5}}, "argument `url` must be a string"},
      {{{"url", Json::array()}}, "argument `url` must be a string"},
      {Json::array(), "arguments must be a JSON object"},
  };
  for (const auto& [args, text] : failures) {
    EXPECT_EQ(error_of(args::required_string(call_with(args), "url")), kPrefix + text)
        << args.dump();
  }
  EXPECT_EQ(error_of(args::required_string(call_with(Json::binary({1, 2}), true), "url")),
            std::string(kPrefix) + "arguments must be a JSON object");
}

TEST(Args, OptionalValuesAbsentOrNullAreNotGiven) {
  for (const Json& args : {Json::object(), Json{{"k", nullptr}}}) {
    auto call = call_with(args);
    EXPECT_EQ(value_of(args::optional_string(call, "k")), std::optional<std::string>());
    EXPECT_EQ(value_of(args::optional_number(call, "k")), std::optional<double>());
    EXPECT_EQ(value_of(args::optional_unsigned(call, "k")), std::optional<std::uint64_t>());
  }
}

TEST(Args, Numbers) {
  EXPECT_EQ(value_of(args::optional_number(call_with({{"rate", 1.5}}), "rate")),
            std::optional(1.5));
  EXPECT_EQ(value_of(args::optional_number(call_with({{"rate", 2}}), "rate")), std::optional(2.0));
  EXPECT_EQ(value_of(args::optional_number(call_with({{"rate", -3}}), "rate")),
            std::optional(-3.0));
  EXPECT_EQ(error_of(args::optional_number(call_with({{"rate", "1.0"}}), "rate")),
            std::string(kPrefix) + "argument `rate` must be a number");
  EXPECT_EQ(error_of(args::optional_number(call_with({{"rate", true}}), "rate")),
            std::string(kPrefix) + "argument `rate` must be a number");
}

TEST(Args, UnsignedIntegers) {
  EXPECT_EQ(value_of(args::optional_unsigned(call_with({{"total", 0}}), "total")),
            std::optional<std::uint64_t>(0));
  // The largest 64-bit value would not survive a detour through double, so this row pins an exact
  // integer read.
  EXPECT_EQ(value_of(args::optional_unsigned(
                call_with(Json::parse(R"({"total":18446744073709551615})")), "total")),
            std::optional<std::uint64_t>(UINT64_MAX));
  // The written form decides: the parser stores 2.0 and 1e3 as floating point, so they are refused
  // although their values are whole.
  for (const char* text : {R"({"total":-1})", R"({"total":2.5})", R"({"total":2.0})",
                           R"({"total":"3"})", R"({"total":1e3})"}) {
    EXPECT_EQ(error_of(args::optional_unsigned(call_with(Json::parse(text)), "total")),
              std::string(kPrefix) + "argument `total` must be a non-negative integer")
        << text;
  }
}

}  // namespace
}  // namespace qf::shell
