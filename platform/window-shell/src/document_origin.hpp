#pragma once
// Origins of document URLs: a page call is judged by the committed URL only when the calling
// document shares its origin.

#include <string_view>

namespace qf::shell::detail {

// Whether both URLs have the same scheme, host and port (a scheme's default port counts as that
// port, the host's case does not count). A URL that does not parse shares no origin.
bool same_origin(std::string_view a, std::string_view b);

}  // namespace qf::shell::detail
