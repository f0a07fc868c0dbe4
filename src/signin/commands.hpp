#pragma once
// The page's sign-in commands. morvek_signin_state runs inline on the main thread; the other four
// run as tasks and move their network and store work to the blocking pool.

#include "window_shell/app.hpp"

namespace qf::signin {

void morvek_signin_state(shell::Invocation call);
void morvek_signin_mint(shell::Invocation call);
void morvek_signin_share(shell::Invocation call);
void morvek_signin_forget(shell::Invocation call);
void morvek_signin_forget_here(shell::Invocation call);

}  // namespace qf::signin
