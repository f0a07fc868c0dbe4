#pragma once
// Bodies of the program's page commands: each gives its answer, or the window step whose outcome
// is its answer, from the call and the shared services. The dispatcher runs them and alone
// answers the page.

#include "main/app_services.hpp"
#include "window_shell/command.hpp"

namespace qf::app {

// Gate, readiness and further instance (inline).
shell::Outcome morvek_gate_open(const shell::CommandInput& call, AppServices& services);
shell::Outcome morvek_app_ready(const shell::CommandInput& call, AppServices& services);
shell::Outcome morvek_open_app_window(const shell::CommandInput& call, AppServices& services);

// Speech (inline).
shell::Outcome tts_available(const shell::CommandInput& call, AppServices& services);
shell::Outcome tts_speak(const shell::CommandInput& call, AppServices& services);
shell::Outcome tts_stop(const shell::CommandInput& call, AppServices& services);

// Self-update (inline).
shell::Outcome morvek_update_begin(const shell::CommandInput& call, AppServices& services);
shell::Outcome morvek_update_chunk(const shell::CommandInput& call, AppServices& services);
shell::Outcome morvek_update_install(const shell::CommandInput& call, AppServices& services);

// Windows (tasks).
shell::Outcome morvek_window_ctl(const shell::CommandInput& call, AppServices& services);
shell::Outcome morvek_open_window(const shell::CommandInput& call, AppServices& services);

}  // namespace qf::app
