#pragma once
// The own-page check of the sign-in commands: a call from the application's own panel page in the
// main window.

#include <string_view>

#include "window_shell/app.hpp"

namespace qf::signin {

// True when the label is exactly "main" and `current_url` parses as https on the panel URL's host
// (port, path, query and fragment are not compared).
[[nodiscard]] bool is_own_panel_address(std::string_view webview_label,
                                        std::string_view current_url);

// The check on the calling web view's URL at this moment. Never fails; callable from any thread.
[[nodiscard]] bool is_own_panel_page(const shell::Invocation& call);

}  // namespace qf::signin
