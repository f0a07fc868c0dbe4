#include "signin/switches.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "context/settings.hpp"
#include "shared_signin/shared_record.hpp"
#include "shared_signin/sign_out.hpp"
#include "signin/switch_answer.hpp"

namespace qf::signin {
namespace {

constexpr std::string_view kStateSwitch = "--morvek-signin-state";
constexpr std::string_view kSignOutSwitch = "--morvek-signout";

// A missing or closed stream drops the line; the exit code stays what the switch decided, so a
// closed pipe must not end the process either.
void write_line(std::FILE* stream, std::string_view text) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool swapped = ::sigaction(SIGPIPE, &ignore, &previous) == 0;
  std::string line(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
  if (swapped) {
    ::sigaction(SIGPIPE, &previous, nullptr);
  }
}

int answer_state(const morvek::signin::SigninContext& context) {
  // A store that cannot be read counts as signed out.
  const auto record = morvek::signin::read_shared_record(context);
  const bool signed_in = record && record->has_value();
  write_line(stdout, signed_in ? "shared sign-in: signed in" : "shared sign-in: signed out");
  return 0;
}

int answer_sign_out(const morvek::signin::SigninContext& context) {
  const auto outcome = morvek::signin::sign_out_everywhere(context);
  if (!outcome) {
    write_line(stderr,
               "shared sign-in: sign-out failed (" + std::string(outcome.error().word()) + ")");
    return 2;
  }
  write_line(stdout, *outcome ? "shared sign-in: signed out (record removed)"
                              : "shared sign-in: signed out (no record)");
  return 0;
}

}  // namespace

std::optional<SigninSwitch> find_signin_switch(std::span<const std::string> args) {
  const auto given = [&](std::string_view name) {
    return std::ranges::any_of(args, [&](const std::string& arg) { return arg == name; });
  };
  if (given(kStateSwitch)) {
    return SigninSwitch::State;
  }
  if (given(kSignOutSwitch)) {
    return SigninSwitch::SignOut;
  }
  return std::nullopt;
}

int answer_signin_switch(SigninSwitch which, const morvek::signin::SigninContext& context) {
  return which == SigninSwitch::State ? answer_state(context) : answer_sign_out(context);
}

std::optional<int> run_signin_switches(std::span<const std::string> args) {
  const auto which = find_signin_switch(args);
  if (!which) {
    return std::nullopt;
  }
  // Released before the caller ends the process.
  const morvek::signin::SigninContext context =
      morvek::signin::make_signin_context(context::kServiceOrigin);
  return answer_signin_switch(*which, context);
}

}  // namespace qf::signin
