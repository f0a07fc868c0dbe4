// The speech page commands: argument reading around the speech rules.
#include "main/commands.hpp"
#include "main/speech.hpp"
#include "window_shell/args.hpp"

namespace qf::app {

shell::Outcome tts_available(const shell::CommandInput&, AppServices&) {
  return speech_tool_available_cached();
}

shell::Outcome tts_stop(const shell::CommandInput&, AppServices&) {
  stop_speech();
  return nullptr;
}

shell::Outcome tts_speak(const shell::CommandInput& call, AppServices&) {
  auto text = shell::args::required_string(call, "text");
  if (!text) return std::unexpected(text.error());
  auto lang = shell::args::optional_string(call, "lang");
  if (!lang) return std::unexpected(lang.error());
  auto rate = shell::args::optional_number(call, "rate");
  if (!rate) return std::unexpected(rate.error());
  const float rate_value = rate->has_value() ? static_cast<float>(**rate) : 1.0f;
  if (auto spoken = speak(*text, *lang, rate_value); !spoken) {
    return std::unexpected(spoken.error());
  }
  return nullptr;
}

}  // namespace qf::app
