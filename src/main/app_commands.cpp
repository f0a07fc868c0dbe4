// The gate, readiness and further-instance commands.
#include "context/panel_address.hpp"
#include "main/commands.hpp"
#include "os/os.hpp"
#include "os/process.hpp"
#include "window_shell/args.hpp"

namespace qf::app {

void morvek_gate_open(shell::Invocation call) {
  if (!context::is_own_panel_page(call)) {
    call.responder.reject("gate: not the application's own page");
    return;
  }
  if (auto shown = call.window.show(); !shown) {
    call.responder.reject(shown.error());
    return;
  }
  call.responder.resolve(nullptr);
}

void morvek_app_ready(shell::Invocation call) {
  if (!context::is_own_panel_page(call)) {
    call.responder.reject("ready: not the application's own page");
    return;
  }
  call.responder.resolve(nullptr);
}

void morvek_open_app_window(shell::Invocation call) {
  auto address = shell::args::required_string(call, "url");
  if (!address) {
    call.responder.reject(address.error());
    return;
  }
  const auto panel = context::parsed_panel_url();
  if (!panel) {
    call.responder.reject("morvek_open_app_window: no panel address");
    return;
  }
  const auto parsed = url::parse(*address);
  if (!parsed) {
    call.responder.reject("bad address");
    return;
  }
  if (!context::is_https_on_panel_host(*parsed, *panel)) {
    call.responder.reject("foreign host refused");
    return;
  }
  const auto program = os::current_exe();
  if (!program) {
    call.responder.reject(program.error());
    return;
  }
  // The new instance gets the normalised address as its only argument and our own stdio.
  if (auto started = os::spawn_detached({*program, parsed->href()}, os::StdioSetup{}); !started) {
    call.responder.reject(started.error());
    return;
  }
  call.responder.resolve(nullptr);
}

}  // namespace qf::app
