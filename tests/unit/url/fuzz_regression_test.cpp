// Replays the fuzz seeds (every conformance input) and the saved fuzz findings through the
// fuzz target's own check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "round_trip_check.hpp"
#include "wpt_data.hpp"

namespace {

TEST(UrlFuzzRegression, SeedsAndFindingsKeepTheRoundTrip) {
  int replayed = 0;
  for (const char* file : {"urltestdata.json", "toascii.json"}) {
    const nlohmann::json data = qf::url::testing::load_wpt_data(file);
    ASSERT_TRUE(data.is_array()) << file;
    for (const nlohmann::json& entry : data) {
      // Entries that are not objects have no "input" to replay.
      if (!entry.is_object()) continue;
      const std::string input = entry.at("input").get<std::string>();
      EXPECT_EQ(qf::url::fuzz::check_round_trip(input), "") << "seed <" << input << ">";
      ++replayed;
    }
  }
  for (const auto& item : std::filesystem::directory_iterator(QF_URL_FUZZ_REGRESSIONS)) {
    std::ifstream in(item.path(), std::ios::binary);
    // The parentheses around the first iterator keep this from being read as a function
    // declaration. Binary mode and a sized string pass the saved bytes on unchanged, zeros
    // included.
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(qf::url::fuzz::check_round_trip(input), "") << item.path().filename();
    ++replayed;
  }
  // Guards against a pass with little or no data: a nearly empty array would satisfy the loops
  // without testing much.
  EXPECT_GT(replayed, 900);
}

}  // namespace
