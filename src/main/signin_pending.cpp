// Stand-ins for the sign-in side until its libraries land: the switches and the sign-in commands
// answer "not available yet", start-up opens the start URL, and no watcher runs.
#include "main/signin_pending.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "signin/commands.hpp"
#include "signin/startup.hpp"
#include "signin/switches.hpp"
#include "signin/watcher.hpp"

namespace morvek::signin {

bool shared_signin_enabled() {
  const char* value = std::getenv("MORVEK_SHARED_SIGNIN");
  if (value == nullptr) return true;
  std::string_view text(value);
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return true;
  text = text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1);
  return text != "0";
}

}  // namespace morvek::signin

namespace qf::signin {

std::optional<int> run_signin_switches(std::span<const std::string> args) {
  const bool present = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "--morvek-signin-state" || arg == "--morvek-signout";
  });
  if (!present) return std::nullopt;
  std::fputs("sign-in switches: not available yet\n", stderr);
  return 2;
}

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
