#pragma once
// The work of the command-line sign-in switches, given the sign-in context to use.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "shared_signin/signin_context.hpp"

namespace qf::signin {

enum class SigninSwitch : std::uint8_t { State, SignOut };

// The state query wins when both switches are given; an argument is a switch only when it
// equals the switch text as a whole.
[[nodiscard]] std::optional<SigninSwitch> find_signin_switch(std::span<const std::string> args);

// Prints the switch's one line and gives the exit code.
[[nodiscard]] int answer_signin_switch(SigninSwitch which,
                                       const morvek::signin::SigninContext& context);

}  // namespace qf::signin
