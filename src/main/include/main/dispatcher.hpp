#pragma once
// The page command dispatcher: the shell's one handler for the program's own commands.

#include <functional>

#include "main/app_services.hpp"
#include "window_shell/app.hpp"

namespace qf::app {

// Where the dispatcher runs commands that do not run inline.
struct Runners {
  std::function<void(std::function<void()>)> task;      // a worker thread
  std::function<void(std::function<void()>)> blocking;  // the blocking pool
};

// True when the name is one of the program's commands: its answer has then gone to `answer`
// (inline commands) or will go there from its task. False leaves everything untouched, and the
// window shell answers not found.
[[nodiscard]] bool dispatch_invoke(const shell::CommandInput& call, AppServices& services,
                                   const Runners& runners, shell::AnswerSink answer);

// The window shell's command handler over the dispatcher, with the app's runtime.
[[nodiscard]] shell::CommandHandler command_handler(AppServices& services);

}  // namespace qf::app
