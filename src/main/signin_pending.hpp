#pragma once
// Stand-ins for the sign-in side until its libraries land; remove with signin_pending.cpp.

namespace morvek::signin {

// Shared sign-in is on unless MORVEK_SHARED_SIGNIN, trimmed, is "0".
[[nodiscard]] bool shared_signin_enabled();

}  // namespace morvek::signin
