#pragma once
// Bodies of the page commands. Each takes over its call and answers it exactly once, through
// call.responder. The dispatcher runs the inline ones on the main thread and the task ones on the
// runtime's worker threads.

#include "window_shell/app.hpp"

namespace qf::app {

// Gate, readiness and further instance (inline).
void morvek_gate_open(shell::Invocation call);  // also serves morvek_gate_show
void morvek_app_ready(shell::Invocation call);
void morvek_open_app_window(shell::Invocation call);

// Speech (inline).
void tts_available(shell::Invocation call);
void tts_speak(shell::Invocation call);
void tts_stop(shell::Invocation call);

// Self-update (inline).
void morvek_update_begin(shell::Invocation call);
void morvek_update_chunk(shell::Invocation call);
void morvek_update_install(shell::Invocation call);

// Windows (tasks).
void morvek_window_ctl(shell::Invocation call);
void morvek_open_window(shell::Invocation call);

}  // namespace qf::app
