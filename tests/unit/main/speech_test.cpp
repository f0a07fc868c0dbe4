/*
 * Tests speech output through the spd-say command. The small helpers come first: rate, cut, blank
 * check and argument list. Then speak is run as a whole: it looks for the tool with which, cancels
 * what is being spoken and starts the new text in the background. FakeTools records the runs, so
 * both the order of the calls and a call that must not happen are visible.
 */
#include "main/speech.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_tools.hpp"

namespace {

using Argv = std::vector<std::string>;

TEST(SpeechRateNumber, ScalesAndRoundsHalvesAwayFromZero) {
  struct Case {
    float rate;
    std::int32_t number;
  };
  // The number is (rate - 1) * 100, rounded and held between -90 and 100. So 1.125 gives 12.5 and
  // becomes 13, and 0.105 gives about -89.5 and becomes -90. As a float 1.005 lies just below its
  // decimal value, stays under the half and gives 0.
  const Case cases[] = {
      {1.0f, 0},   {0.999f, 0}, {1.005f, 0},  {1.125f, 13}, {0.105f, -90},
      {1.5f, 50},  {0.5f, -50}, {1.25f, 25},  {2.0f, 100},  {10.0f, 100},
      {0.1f, -90}, {0.0f, -90}, {-3.0f, -90}, {1e30f, 100}, {-1e30f, -90},
  };
  for (const auto& c : cases) EXPECT_EQ(qf::app::speech_rate_number(c.rate), c.number) << c.rate;
}

TEST(CutToCodePoints, CountsCodePointsNotBytes) {
  const std::string emoji = "\xf0\x9f\x98\x80";
  const std::string a399(399, 'a');
  struct Case {
    std::string text;
    std::string cut;
  };
  // The emoji is four bytes but one code point: 399 letters and the emoji are 403 bytes, yet
  // exactly 400 code points, so nothing is cut. A cut by bytes would split it.
  const Case cases[] = {
      {std::string(401, 'a'), std::string(400, 'a')},
      {std::string(400, 'a'), std::string(400, 'a')},
      {a399 + emoji, a399 + emoji},
      {a399 + emoji + "b", a399 + emoji},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qf::app::cut_to_code_points(c.text, 400), c.cut);
}

TEST(IsBlank, TrimsUnicodeWhiteSpace) {
  EXPECT_TRUE(qf::app::is_blank(""));
  EXPECT_TRUE(qf::app::is_blank("  \n\n\t "));
  EXPECT_TRUE(qf::app::is_blank("\xe2\x80\x83\xc2\xa0"));  // em space, no-break space
  EXPECT_FALSE(qf::app::is_blank(" a "));
  EXPECT_FALSE(qf::app::is_blank("\xe2\x80\x8b"));  // zero width space is no white space
}

TEST(SpeechArgv, PutsTheTextAfterTheEndOfOptions) {
  struct Case {
    std::int32_t rate;
    std::optional<std::string> lang;
    std::string text;
    Argv argv;
  };
  // The language is cut at the first - or _, so "fa-IR" becomes "fa" and "-x" an empty argument
  // that cannot be read as an option. No language drops -l altogether, an empty one keeps it.
  // After "--" the text "-C" is spoken and does not cancel.
  const Case cases[] = {
      {0, "fa-IR", "T", {"spd-say", "-r", "0", "-l", "fa", "--", "T"}},
      {25, std::nullopt, "T", {"spd-say", "-r", "25", "--", "T"}},
      {-90, "en_US", "T", {"spd-say", "-r", "-90", "-l", "en", "--", "T"}},
      {0, "-x", "T", {"spd-say", "-r", "0", "-l", "", "--", "T"}},
      {0, "en", "-C", {"spd-say", "-r", "0", "-l", "en", "--", "-C"}},
      {100, "", " a ", {"spd-say", "-r", "100", "-l", "", "--", " a "}},
  };
  for (const auto& c : cases) EXPECT_EQ(qf::app::speech_argv(c.rate, c.lang, c.text), c.argv);
}

TEST(Speak, CancelsThenSpeaksInTheBackground) {
  qf::test::FakeTools tools;
  tools.add("which");
  tools.add("spd-say");
  ASSERT_TRUE(qf::app::speak("-r hello world", std::string("fa-IR"), 1.25f).has_value());
  // The last run happens in the background, so the test waits for three records; reading them at
  // once could miss it.
  EXPECT_EQ(tools.wait_for_runs(3), (Argv{"which [spd-say]", "spd-say [-C]",
                                          "spd-say [-r] [25] [-l] [fa] [--] [-r hello world]"}));
}

TEST(Speak, DoesNothingForBlankTextAndFailsWithoutATool) {
  struct Case {
    const char* name;
    bool which_finds;
    std::string text;
    bool ok;
    Argv runs;
  };
  // In "blank after the cut" the x is the 401st character and falls away, which shows that the cut
  // comes before the blank check. The tool is looked for before either, so blank text without a
  // tool is still an error.
  const Case cases[] = {
      {"blank", true, " \n \n ", true, {"which [spd-say]"}},
      {"blank after the cut", true, std::string(400, ' ') + "x", true, {"which [spd-say]"}},
      {"no tool, blank", false, " \n ", false, {"which [spd-say]"}},
      {"no tool", false, "hello", false, {"which [spd-say]"}},
  };
  for (const auto& c : cases) {
    qf::test::FakeTools tools;
    tools.add("which", c.which_finds ? 0 : 1);
    // Present in all the cases, so a run that should not happen would be recorded and fail the
    // comparison.
    tools.add("spd-say");
    const auto spoken = qf::app::speak(c.text, std::nullopt, 1.0f);
    EXPECT_EQ(spoken.has_value(), c.ok) << c.name;
    if (!spoken) {
      EXPECT_EQ(spoken.error(), "no tts backend") << c.name;
    }
    EXPECT_EQ(tools.runs(), c.runs) << c.name;
  }
}

TEST(Speak, GivesTheSystemTextWhenTheToolCannotStart) {
  qf::test::FakeTools tools;
  tools.add("which");  // finds a tool that is not there
  const auto spoken = qf::app::speak("hello", std::nullopt, 1.0f);
  ASSERT_FALSE(spoken.has_value());
  // A tool that was found but does not start must not be reported as a missing one.
  EXPECT_NE(spoken.error(), "no tts backend");
  EXPECT_FALSE(spoken.error().empty());
}

TEST(StopSpeech, CancelsOnlyWhenTheToolExists) {
  {
    qf::test::FakeTools tools;
    tools.add("which");
    tools.add("spd-say", 3);  // its exit code is ignored
    qf::app::stop_speech();
    EXPECT_EQ(tools.runs(), (Argv{"which [spd-say]", "spd-say [-C]"}));
  }
  {
    qf::test::FakeTools tools;  // no which at all
    qf::app::stop_speech();
    EXPECT_TRUE(tools.runs().empty());
  }
}

TEST(SpeechToolAvailableCached, ProbesOnce) {
  qf::test::FakeTools tools;
  tools.add("which");
  EXPECT_TRUE(qf::app::speech_tool_available_cached());
  // With which gone, only a remembered answer can still be true. The single recorded probe also
  // requires that nothing in this process has filled the cache before.
  tools.remove("which");
  EXPECT_TRUE(qf::app::speech_tool_available_cached());
  EXPECT_EQ(tools.runs(), Argv{"which [spd-say]"});
  // speak and stop probe every time.
  EXPECT_EQ(qf::app::find_speech_tool(), std::nullopt);
}

}  // namespace
