#pragma once
// The command-line sign-in switches --morvek-signin-state and --morvek-signout.

#include <optional>
#include <span>
#include <string>

namespace qf::signin {

// When a switch is among the arguments (after the program path), answers it and gives the exit
// code; nullopt when neither is present. Touches no GTK or WebKit.
[[nodiscard]] std::optional<int> run_signin_switches(std::span<const std::string> args);

}  // namespace qf::signin
