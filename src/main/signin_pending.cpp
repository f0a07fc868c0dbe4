// Stand-ins for the shell's sign-in side until it lands: the sign-in commands answer "not available
// yet", start-up opens the start URL, and no watcher runs. Remove each as the real one lands.

#include "signin/commands.hpp"
#include "signin/startup.hpp"
#include "signin/watcher.hpp"

namespace qf::signin {

std::string startup_address(const std::string& start_url) {
  return start_url;
}

std::atomic<std::int64_t>& last_seen_signed_out_at() {
  static std::atomic<std::int64_t> value{0};
  return value;
}

void install_signout_watch(shell::Window /*main_window*/, const std::string& /*start_url*/) {}

void morvek_signin_state(shell::Invocation call) {
  call.responder.reject("not available yet");
}
void morvek_signin_mint(shell::Invocation call) {
  call.responder.reject("not available yet");
}
void morvek_signin_share(shell::Invocation call) {
  call.responder.reject("not available yet");
}
void morvek_signin_forget(shell::Invocation call) {
  call.responder.reject("not available yet");
}
void morvek_signin_forget_here(shell::Invocation call) {
  call.responder.reject("not available yet");
}

}  // namespace qf::signin
