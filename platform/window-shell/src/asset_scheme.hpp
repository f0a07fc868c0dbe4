#pragma once
// The embedded-asset scheme: the embedded assets, served decompressed, at
// <asset scheme>://localhost/<path>.

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

// Registers the scheme on the context, marked display-isolated, secure and CORS-enabled. The one
// registration point.
void register_asset_scheme(WebKitWebContext* context, const std::string& scheme,
                           std::vector<Asset> assets);

}  // namespace qf::shell::detail
