// The further-window label filter and the size bounds of the two window commands.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "main/window_commands.hpp"

namespace qf::app {
namespace {

struct LabelCase {
  // Becomes the test's name suffix through the lambda below, so it must be unique in the suite and
  // hold only letters, digits and underscores.
  const char* name;
  std::optional<std::string> label;
  std::string expected;
};

class LabelFilter : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelFilter, KeepsOnlyLabelCharacters) {
  EXPECT_EQ(filter_window_label(GetParam().label), GetParam().expected);
}

// Two different letters show which end is cut: the first 48 of the 60 are 30 a and 18 B.
const std::string k60Letters = std::string(30, 'a') + std::string(30, 'B');

// In the first case the spaces, #, / and Ü are dropped and Battle1 remains. The limit of 48
// applies after filtering: ten spaces and 50 x give 48 x, whereas cutting the input first would
// leave 38. A label that is absent, empty or has nothing left after filtering becomes morvek-game.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelFilter,
    testing::Values(LabelCase{"PunctuationSpacesAndNonAscii", "Battle #1 / Ü", "Battle1"},
                    LabelCase{"UnderscoresAndHyphensStay", "morvek-battle_7", "morvek-battle_7"},
                    LabelCase{"SixtyLettersKeepTheFirst48", k60Letters,
                              std::string(30, 'a') + std::string(18, 'B')},
                    LabelCase{"LimitCountsKeptCharacters",
                              std::string(10, ' ') + std::string(50, 'x'), std::string(48, 'x')},
                    LabelCase{"OnlyPunctuation", "#/!. ()", "morvek-game"},
                    LabelCase{"OnlyNonAscii", "نبرد", "morvek-game"},
                    LabelCase{"Empty", "", "morvek-game"},
                    LabelCase{"NotGiven", std::nullopt, "morvek-game"},
                    LabelCase{"MainStaysMain", "main", "main"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

struct SizeCase {
  const char* name;
  std::optional<double> width;
  std::optional<double> height;
  double window_ctl_width;
  double window_ctl_height;
  double open_window_width;
  double open_window_height;
};

class SizeClamp : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeClamp, LimitsEachSideToTheCommandsBounds) {
  // One requested size goes through both commands' bounds. The doubles can be compared exactly
  // because every expected value in the table has an exact binary form.
  const SizeCase& c = GetParam();
  const shell::LogicalSize ctl = clamp_window_size(kWindowCtlSize, c.width, c.height);
  EXPECT_EQ(ctl.width, c.window_ctl_width);
  EXPECT_EQ(ctl.height, c.window_ctl_height);
  const shell::LogicalSize opened = clamp_window_size(kOpenWindowSize, c.width, c.height);
  EXPECT_EQ(opened.width, c.open_window_width);
  EXPECT_EQ(opened.height, c.open_window_height);
}

// Each side is limited by itself, and a missing side takes its default, 1280 wide or 800 high. The
// commands share the upper bounds of 7680 by 4320 but differ in the lower ones: 400 by 300 passes
// window_ctl, whose minimum is 320 by 240, while open_window raises it to 480 by 360. Zero and
// negative sizes are raised to the minimum too, not treated as absent.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeClamp,
                         testing::Values(
                             // name, width, height, window_ctl result, open_window result
                             SizeCase{"NotGiven", std::nullopt, std::nullopt, 1280, 800, 1280, 800},
                             SizeCase{"OnlyWidth", 1000, std::nullopt, 1000, 800, 1000, 800},
                             SizeCase{"Within", 1024.5, 700.25, 1024.5, 700.25, 1024.5, 700.25},
                             SizeCase{"TooSmall", 100, 100, 320, 240, 480, 360},
                             SizeCase{"BetweenTheMinimums", 400, 300, 400, 300, 480, 360},
                             SizeCase{"AtTheMinimums", 320, 240, 320, 240, 480, 360},
                             SizeCase{"TooLarge", 100000, 100000, 7680, 4320, 7680, 4320},
                             SizeCase{"AtTheMaximums", 7680, 4320, 7680, 4320, 7680, 4320},
                             SizeCase{"Negative", -5, -1e9, 320, 240, 480, 360},
                             SizeCase{"Zero", 0, 0, 320, 240, 480, 360}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace qf::app
