#pragma once
// Origins of addresses, read with the URL parser that agrees with the web engine.

#include <string_view>

#include "url/url.hpp"

namespace qf::shell::detail {

// Same scheme, host and port (a default port counts as none), as the URL parser writes them.
// Texts that do not parse are of no origin at all.
bool same_origin(const url::Url& a, const url::Url& b);
bool same_origin(std::string_view a, std::string_view b);

// The one rule of the embedded-asset origin: the asset scheme, the host "localhost" exactly as
// the parser writes it, and no port.
bool is_local_origin(const url::Url& address, std::string_view asset_scheme);

}  // namespace qf::shell::detail
