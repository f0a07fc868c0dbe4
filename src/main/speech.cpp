#include "main/speech.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "main/utf8_text.hpp"
#include "os/process.hpp"

namespace qf::app {

namespace {

constexpr const char* kSpeechTool = "spd-say";

struct SpeechToolCache {
  bool probed = false;
  bool available = false;
};
// Used by tts_available only, on the main thread.
SpeechToolCache speech_tool_cache;

void cancel_speech() {
  // The cancel's outcome does not matter: a failed cancel leaves nothing to undo.
  (void)os::run_and_wait({kSpeechTool, "-C"}, os::StdioSetup{});
}

}  // namespace

std::optional<std::string> find_speech_tool() {
  const auto code = os::run_and_wait(
      {"which", kSpeechTool},
      os::StdioSetup{os::Stdio::kInherit, os::Stdio::kDiscard, os::Stdio::kDiscard});
  if (code && *code == 0) return std::string(kSpeechTool);
  return std::nullopt;
}

bool speech_tool_available_cached() {
  if (!speech_tool_cache.probed) {
    speech_tool_cache.available = find_speech_tool().has_value();
    speech_tool_cache.probed = true;
  }
  return speech_tool_cache.available;
}

std::int32_t speech_rate_number(float rate) {
  const float clamped = std::clamp(rate, 0.1f, 2.0f);
  const float rounded = std::round((clamped - 1.0f) * 100.0f);
  std::int32_t number = 0;
  if (rounded >= 2147483648.0f) {
    number = std::numeric_limits<std::int32_t>::max();
  } else if (rounded <= -2147483648.0f) {
    number = std::numeric_limits<std::int32_t>::min();
  } else {
    number = static_cast<std::int32_t>(rounded);
  }
  return std::clamp(number, -100, 100);
}

std::string cut_to_code_points(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  std::size_t cut = text.size();
  bool done = false;
  for_each_code_point(text, [&](UChar32, std::size_t begin, std::size_t) {
    if (done) return;
    if (count == limit) {
      cut = begin;
      done = true;
      return;
    }
    ++count;
  });
  return std::string(text.substr(0, cut));
}

bool is_blank(std::string_view text) {
  bool blank = true;
  for_each_code_point(text, [&](UChar32 c, std::size_t, std::size_t) {
    if (!u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) blank = false;
  });
  return blank;
}

std::string speech_language_code(std::string_view lang) {
  return std::string(lang.substr(0, lang.find_first_of("-_")));
}

std::vector<std::string> speech_argv(std::int32_t rate_number,
                                     const std::optional<std::string>& lang,
                                     std::string_view text) {
  std::vector<std::string> argv = {kSpeechTool, "-r", std::to_string(rate_number)};
  if (lang) {
    argv.emplace_back("-l");
    argv.push_back(speech_language_code(*lang));
  }
  // After the end-of-options marker a text that begins with '-' is spoken, never read as an option.
  argv.emplace_back("--");
  argv.emplace_back(text);
  return argv;
}

void stop_speech() {
  if (find_speech_tool()) cancel_speech();
}

std::expected<void, std::string> speak(std::string_view text,
                                       const std::optional<std::string>& lang, float rate) {
  if (!find_speech_tool()) return std::unexpected(std::string("no tts backend"));
  const std::string cut = cut_to_code_points(text, kSpeechTextLimit);
  if (is_blank(cut)) return {};
  cancel_speech();
  return os::spawn_detached(
      speech_argv(speech_rate_number(rate), lang, cut),
      os::StdioSetup{os::Stdio::kInherit, os::Stdio::kDiscard, os::Stdio::kDiscard});
}

}  // namespace qf::app
