#pragma once
// Sign out everywhere: log the session out at the service host, remove the shared record and
// raise the sign-out marker, all under the device lock.

#include <expected>

#include "shared_signin/signin_context.hpp"
#include "shared_signin/switch_words.hpp"

namespace morvek::signin {

// True when a valid shared record was found (and removed). Fails only with busy or no vault.
[[nodiscard]] std::expected<bool, SigninError> sign_out_everywhere(const SigninContext& context);

}  // namespace morvek::signin
