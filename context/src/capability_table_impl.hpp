#pragma once
// The resolved capability table: command key to grants, patterns compiled.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "context/capabilities.hpp"
#include "context/label_pattern.hpp"
#include "context/origin_pattern.hpp"

namespace qf::context {

struct Grant {
  std::optional<OriginPattern> remote;  // none: the window shell's own embedded-asset origin
  std::vector<LabelPattern> window_labels;
  std::vector<LabelPattern> webview_labels;
};

using GrantMap = std::map<std::string, std::vector<Grant>, std::less<>>;

struct CapabilityTable::Impl {
  GrantMap allowed;
  GrantMap denied;
  std::vector<PermissionManifest> manifests;
};

}  // namespace qf::context
