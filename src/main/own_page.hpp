#pragma once
// The own-page check: was a call made by the application's own panel page in the main window?

#include <string_view>

#include "window_shell/app.hpp"

namespace qf::app {

// True when the web view's label is exactly "main" and `current_url` parses as https on the panel
// host (port, path, query and fragment are not compared).
[[nodiscard]] bool is_own_panel_address(std::string_view webview_label,
                                        std::string_view current_url);

// The check for a call, on the web view's current URL at this moment. Never fails; callable from
// the main thread or from a task.
[[nodiscard]] bool is_own_panel_page(const shell::Invocation& call);

}  // namespace qf::app
