#pragma once
// The initialisation scripts of the shell's windows: page globals in front of the bridge script.

#include <string>
#include <string_view>

namespace qf::app {

// The value as a double-quoted script string literal. Controls, format and unassigned
// characters, separators other than the space and combining marks are written as \u{hex};
// invalid UTF-8 reads as U+FFFD.
[[nodiscard]] std::string quote_script_string(std::string_view value);

// The main window's script: the start URL and the boot language, then `bridge`.
[[nodiscard]] std::string panel_init_script(std::string_view start_url,
                                            std::string_view boot_language,
                                            std::string_view bridge);
// The same with the compiled-in desktop bridge script.
[[nodiscard]] std::string panel_init_script(std::string_view start_url,
                                            std::string_view boot_language);

// A further window's script: the panel URL (as the parser writes it back), then the bridge
// script; no boot language.
[[nodiscard]] std::string further_window_init_script(std::string_view panel_url_href);

}  // namespace qf::app
