#pragma once
// The panel address and the host rules that every host decision of the shell compares with it.

#include <expected>
#include <string_view>

#include "url/url.hpp"
#include "window_shell/command.hpp"

namespace qf::context {

// The built-in panel address parsed; fails only if the built-in value were broken.
[[nodiscard]] std::expected<url::Url, url::UrlError> parsed_panel_url();

// True when `address` is https and its host, as the parser writes it, equals the panel host byte
// for byte. Port, user information, path, query and fragment are not compared.
[[nodiscard]] bool is_https_on_panel_host(const url::Url& address, const url::Url& panel);

// The own-page check on an address: the web view's label is exactly "main" and `current_url` is
// https on the panel host.
[[nodiscard]] bool is_own_panel_address(std::string_view webview_label,
                                        std::string_view current_url);

// The own-page check for a page call: on the document that made the call, as its arrival found
// it, never on what the window shows when the check runs. Never fails; any thread.
[[nodiscard]] inline bool is_own_panel_page(const shell::Caller& caller) {
  return is_own_panel_address(caller.webview_label, caller.document_url);
}

}  // namespace qf::context
