#pragma once
// The page's sign-in commands. morvek_signin_state runs inline on the main thread; the other four
// run on the blocking pool, where they wait for their network and store work.

#include "window_shell/command.hpp"

namespace qf::signin {

shell::Outcome morvek_signin_state(const shell::CommandInput& call);
shell::Outcome morvek_signin_mint(const shell::CommandInput& call);
shell::Outcome morvek_signin_share(const shell::CommandInput& call);
shell::Outcome morvek_signin_forget(const shell::CommandInput& call);
shell::Outcome morvek_signin_forget_here(const shell::CommandInput& call);

}  // namespace qf::signin
