#pragma once
// Page texts compiled into the program.

#include <string_view>

namespace qf::scripts {

// The desktop bridge script, with the maker's domain filled in at build time.
[[nodiscard]] std::string_view desktop_bridge_script();
// The offline gate page template.
[[nodiscard]] std::string_view gate_page_template();

}  // namespace qf::scripts
