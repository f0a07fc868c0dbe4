#pragma once
// The morvek-app scheme: the embedded assets, served decompressed, at morvek-app://localhost/.

#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>
#include <vector>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

// Registers the scheme on the context, marked secure and CORS-enabled. The one registration point.
void register_asset_scheme(WebKitWebContext* context, std::vector<Asset> assets);

// Whether a URL belongs to the embedded-asset origin (the local origin of the permission check).
bool is_asset_origin(std::string_view url);

}  // namespace qf::shell::detail
