// Every entry of urltestdata.json: parse or failure, every getter, the origin.

#include <gtest/gtest.h>

#include <string>

#include "url/url.hpp"
#include "wpt_data.hpp"

namespace {

using nlohmann::json;

TEST(UrlConformance, UrlTestData) {
  const json data = qf::url::testing::load_wpt_data("urltestdata.json");
  // load_wpt_data gives a null value when the file cannot be opened and a discarded one when it is
  // not valid JSON. Neither is an array, so both end the test here instead of looping over
  // nothing.
  ASSERT_TRUE(data.is_array()) << "urltestdata.json missing or unreadable in " << QF_WPT_DIR;
  int checked = 0;
  for (const json& entry : data) {
    if (!entry.is_object()) continue;  // comments
    ++checked;
    const std::string input = entry.at("input").get<std::string>();
    const json& base = entry.at("base");
    const std::string label = "input <" + input + "> base <" +
                              (base.is_null() ? std::string("null") : base.get<std::string>()) +
                              ">";
    const auto parsed =
        base.is_null() ? qf::url::parse(input) : qf::url::parse(input, base.get<std::string>());
    // Entries without a failure key count as ones that must parse. The streamed href() is
    // evaluated only after the expectation has failed, which is when parsed does hold a value.
    if (entry.value("failure", false)) {
      EXPECT_FALSE(parsed.has_value()) << label << " parsed as " << parsed->href();
      continue;
    }
    if (!parsed) {
      ADD_FAILURE() << label << " failed: " << parsed.error().message;
      continue;
    }
    const qf::url::Url& url = *parsed;
    const auto expect = [&](const char* getter, const std::string& actual) {
      EXPECT_EQ(actual, entry.at(getter).get<std::string>()) << label << " getter " << getter;
    };
    expect("href", url.href());
    expect("protocol", url.protocol());
    expect("username", std::string(url.username()));
    expect("password", std::string(url.password()));
    expect("host", url.host());
    expect("hostname", std::string(url.hostname()));
    expect("port", url.port());
    expect("pathname", url.pathname());
    expect("search", url.search());
    expect("hash", url.hash());
    if (entry.contains("origin")) expect("origin", url.origin());
  }
  // Counts objects only, so a file cut down to a few entries fails here even if each of them
  // matches; 801 is the lowest count that passes.
  EXPECT_GT(checked, 800);
}

}  // namespace
