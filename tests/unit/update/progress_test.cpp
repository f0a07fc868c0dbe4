/*
 * Checks the percentage worked out from received and total bytes, and the JSON text that carries
 * all three numbers. A total of zero yields -1 in both.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "main/update_progress.hpp"

namespace qf::app {
namespace {

struct PercentCase {
  std::uint64_t received;
  std::uint64_t total;
  std::int32_t percent;
};

class Percent : public testing::TestWithParam<PercentCase> {};

TEST_P(Percent, RoundsHalfAwayAndCaps) {
  const auto& c = GetParam();
  EXPECT_EQ(progress_percent(c.received, c.total), c.percent) << c.received << " of " << c.total;
}

// 199 of 200 is 99.5 and shows 100 before the download is complete; 400 of 200 is held at 100. The
// last row would wrap if received were multiplied by 100 in 64 bits.
INSTANTIATE_TEST_SUITE_P(Cases, Percent,
                         testing::Values(PercentCase{0, 0, -1}, PercentCase{12345, 0, -1},
                                         PercentCase{0, 3, 0}, PercentCase{1, 3, 33},
                                         PercentCase{2, 3, 67}, PercentCase{3, 3, 100},
                                         PercentCase{1, 200, 1},      // 0.5 rounds up
                                         PercentCase{199, 200, 100},  // before the end
                                         PercentCase{1048576, 4194304, 25},
                                         PercentCase{400, 200, 100},
                                         PercentCase{UINT64_MAX, 1, 100}));

// The text is compared whole, so key order counts: sorted keys would put "percent" first. The
// largest value must also stay unsigned.
TEST(ProgressPayload, CompactInItsKeyOrder) {
  EXPECT_EQ(progress_payload(1048576, 4194304).dump(),
            R"({"received":1048576,"total":4194304,"percent":25})");
  EXPECT_EQ(progress_payload(5, 0).dump(), R"({"received":5,"total":0,"percent":-1})");
  EXPECT_EQ(progress_payload(UINT64_MAX, UINT64_MAX).dump(),
            R"({"received":18446744073709551615,"total":18446744073709551615,"percent":100})");
}

}  // namespace
}  // namespace qf::app
