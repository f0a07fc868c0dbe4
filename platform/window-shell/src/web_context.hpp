#pragma once
// The one web context of the shell: a persistent website data manager for the product, shared by
// every web view, with the embedded-asset scheme.

#include <webkit2/webkit2.h>

#include "window_shell/app.hpp"

namespace qf::shell::detail {

// Data under <user data dir>/<identifier>, cache under <user cache dir>/<identifier>; cookies in
// a SQLite file there, so they survive a restart. The caller owns the returned reference.
WebKitWebContext* make_web_context(const ShellConfig& config);

}  // namespace qf::shell::detail
