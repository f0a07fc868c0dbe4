#pragma once
// The panel URL and the rule that picks the Start URL from the command line.

#include <span>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace qf::app {

// The built-in panel address as text.
[[nodiscard]] std::string panel_url_text();
// The panel address parsed; fails only if the built-in value were broken.
[[nodiscard]] std::expected<url::Url, url::UrlError> parsed_panel_url();

// True when `address` is https and its host, as the parser writes it, equals the panel host byte
// for byte. Port, user information, path, query and fragment are not compared.
[[nodiscard]] bool is_https_on_panel_host(const url::Url& address, const url::Url& panel);

// The Start URL from the arguments after the program path: the first one, unchanged, when it is an
// https address on the panel host; the panel URL otherwise. An argument that is not valid UTF-8 is
// no candidate.
[[nodiscard]] std::string choose_start_url(std::span<const std::string> args);

}  // namespace qf::app
