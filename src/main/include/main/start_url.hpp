#pragma once
// The panel URL and the rule that picks the Start URL from the command line.

#include <span>
#include <string>
#include <string_view>

namespace qf::app {

// The built-in panel address as text.
[[nodiscard]] std::string panel_url_text();
// The Start URL from the arguments after the program path: the first one, unchanged, when it is an
// https address on the panel host; the panel URL otherwise. An argument that is not valid UTF-8 is
// no candidate.
[[nodiscard]] std::string choose_start_url(std::span<const std::string> args);

}  // namespace qf::app
