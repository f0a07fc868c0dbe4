#include "main/dispatcher.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "main/commands.hpp"
#include "signin/commands.hpp"

namespace qf::app {

namespace {

using Body = shell::Outcome (*)(const shell::CommandInput&, AppServices&);

enum class Runs : std::uint8_t {
  kInline,  // on the main thread, before the dispatcher returns
  kTask,    // on a worker thread
  // On the blocking pool: the sign-in commands wait on the network and the credential store,
  // and no worker may wait with them.
  kBlocking,
};

struct Command {
  std::string_view name;
  Runs runs;
  Body body;
};

// The sign-in commands need nothing of the program's services.
template <shell::Outcome (*Function)(const shell::CommandInput&)>
shell::Outcome signin_command(const shell::CommandInput& call, AppServices&) {
  return Function(call);
}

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
    {"morvek_signin_state", Runs::kInline, &signin_command<&signin::morvek_signin_state>},
    {"morvek_window_ctl", Runs::kTask, &morvek_window_ctl},
    {"morvek_open_window", Runs::kTask, &morvek_open_window},
    {"morvek_signin_mint", Runs::kBlocking, &signin_command<&signin::morvek_signin_mint>},
    {"morvek_signin_share", Runs::kBlocking, &signin_command<&signin::morvek_signin_share>},
    {"morvek_signin_forget", Runs::kBlocking, &signin_command<&signin::morvek_signin_forget>},
    {"morvek_signin_forget_here", Runs::kBlocking,
     &signin_command<&signin::morvek_signin_forget_here>},
}};

// Hands the command's answer over, now or once its work has ended.
void deliver(shell::Outcome outcome, shell::AnswerSink answer) {
  if (auto* now = std::get_if<shell::Answer>(&outcome)) {
    answer(std::move(*now));
    return;
  }
  std::get<shell::Later>(outcome).run(std::move(answer));
}

}  // namespace

bool dispatch_invoke(const shell::CommandInput& call, AppServices& services, const Runners& runners,
                     shell::AnswerSink answer) {
  for (const auto& command : kCommands) {
    if (command.name != call.command) continue;
    if (command.runs == Runs::kInline) {
      deliver(command.body(call, services), std::move(answer));
      return true;
    }
    // The work owns a copy of the call and answers from its thread.
    auto work = [body = command.body, call, &services, answer = std::move(answer)]() mutable {
      deliver(body(call, services), std::move(answer));
    };
    (command.runs == Runs::kTask ? runners.task : runners.blocking)(std::move(work));
    return true;
  }
  return false;
}

shell::CommandHandler command_handler(AppServices& services) {
  shell::Runtime& runtime = services.app.runtime();
  Runners runners{
      [&runtime](std::function<void()> work) { runtime.spawn(std::move(work)); },
      [&runtime](std::function<void()> work) { runtime.spawn_blocking(std::move(work)); }};
  return [&services, runners = std::move(runners)](shell::Invocation& call) {
    return dispatch_invoke(call, services, runners,
                           [responder = call.responder](shell::Answer answer) mutable {
                             responder.answer(std::move(answer));
                           });
  };
}

}  // namespace qf::app
