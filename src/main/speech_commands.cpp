// The speech page commands: argument reading around the speech rules.
#include "main/commands.hpp"
#include "main/speech.hpp"
#include "window_shell/args.hpp"

namespace qf::app {

void tts_available(shell::Invocation call) {
  call.responder.resolve(speech_tool_available_cached());
}

void tts_stop(shell::Invocation call) {
  stop_speech();
  call.responder.resolve(nullptr);
}

void tts_speak(shell::Invocation call) {
  auto text = shell::args::required_string(call, "text");
  if (!text) {
    call.responder.reject(text.error());
    return;
  }
  auto lang = shell::args::optional_string(call, "lang");
  if (!lang) {
    call.responder.reject(lang.error());
    return;
  }
  auto rate = shell::args::optional_number(call, "rate");
  if (!rate) {
    call.responder.reject(rate.error());
    return;
  }
  const float rate_value = rate->has_value() ? static_cast<float>(**rate) : 1.0f;
  if (auto spoken = speak(*text, *lang, rate_value); !spoken) {
    call.responder.reject(spoken.error());
    return;
  }
  call.responder.resolve(nullptr);
}

}  // namespace qf::app
