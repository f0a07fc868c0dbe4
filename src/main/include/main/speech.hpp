#pragma once
// Text-to-speech through Speech Dispatcher's command-line tool.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::app {

inline constexpr std::size_t kSpeechTextLimit = 400;  // code points

// "spd-say" when `which` finds it, none otherwise. Runs `which` at every call.
[[nodiscard]] std::optional<std::string> find_speech_tool();
// The probe result of the first call, kept for the life of the process (main thread only).
[[nodiscard]] bool speech_tool_available_cached();

// The tool's -r value: the rate clamped to 0.1..2.0, as a step from the normal rate, -100..100.
[[nodiscard]] std::int32_t speech_rate_number(float rate);
// The first `limit` code points of text (invalid UTF-8 counts as U+FFFD, one code point).
[[nodiscard]] std::string cut_to_code_points(std::string_view text, std::size_t limit);
// True when the text is empty once Unicode white space is trimmed from both ends.
[[nodiscard]] bool is_blank(std::string_view text);
// The language code of a tag: the text before its first '-' or '_' (may be empty).
[[nodiscard]] std::string speech_language_code(std::string_view lang);
// The speaking command: spd-say -r R [-l L] -- text.
[[nodiscard]] std::vector<std::string> speech_argv(std::int32_t rate_number,
                                                   const std::optional<std::string>& lang,
                                                   std::string_view text);

// Cancels what is being spoken when the tool exists (waits for the cancelling run).
void stop_speech();
// Speaks text in the background after cancelling what is being spoken; blank text does nothing.
// Fails with "no tts backend" when there is no tool, or the system's text when it cannot start.
[[nodiscard]] std::expected<void, std::string> speak(std::string_view text,
                                                     const std::optional<std::string>& lang,
                                                     float rate);

}  // namespace qf::app
