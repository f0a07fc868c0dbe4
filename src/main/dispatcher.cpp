#include "main/dispatcher.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "main/commands.hpp"
#include "signin/commands.hpp"

namespace qf::app {

namespace {

using CommandBody = void (*)(shell::Invocation);

enum class Runs : std::uint8_t { kInline, kTask };

struct Command {
  std::string_view name;
  Runs runs;
  CommandBody body;
};

// Names are matched whole and byte for byte.
constexpr std::array<Command, 17> kCommands = {{
    {"tts_stop", Runs::kInline, &tts_stop},
    {"tts_speak", Runs::kInline, &tts_speak},
    {"tts_available", Runs::kInline, &tts_available},
    {"morvek_gate_open", Runs::kInline, &morvek_gate_open},
    {"morvek_gate_show", Runs::kInline, &morvek_gate_open},
    {"morvek_app_ready", Runs::kInline, &morvek_app_ready},
    {"morvek_open_app_window", Runs::kInline, &morvek_open_app_window},
    {"morvek_update_begin", Runs::kInline, &morvek_update_begin},
    {"morvek_update_chunk", Runs::kInline, &morvek_update_chunk},
    {"morvek_update_install", Runs::kInline, &morvek_update_install},
    {"morvek_signin_state", Runs::kInline, &signin::morvek_signin_state},
    {"morvek_window_ctl", Runs::kTask, &morvek_window_ctl},
    {"morvek_open_window", Runs::kTask, &morvek_open_window},
    {"morvek_signin_mint", Runs::kTask, &signin::morvek_signin_mint},
    {"morvek_signin_share", Runs::kTask, &signin::morvek_signin_share},
    {"morvek_signin_forget", Runs::kTask, &signin::morvek_signin_forget},
    {"morvek_signin_forget_here", Runs::kTask, &signin::morvek_signin_forget_here},
}};

}  // namespace

bool dispatch_invoke(shell::Invocation& call) {
  for (const auto& command : kCommands) {
    if (command.name != call.command) continue;
    if (command.runs == Runs::kInline) {
      command.body(std::move(call));
    } else {
      shell::Runtime& runtime = call.app.runtime();
      // The task owns the call and answers it from the worker thread.
      runtime.spawn(
          [body = command.body, moved = std::move(call)]() mutable { body(std::move(moved)); });
    }
    return true;
  }
  return false;
}

}  // namespace qf::app
