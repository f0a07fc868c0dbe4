#pragma once
// Permission manifests and the resolved capability table.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window_shell/types.hpp"

namespace qf::context {

struct Permission {
  std::string identifier;  // "allow-morvek-app-ready"
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
};

struct PermissionManifest {
  std::string name;  // "core:window", or the application's own
  std::map<std::string, Permission> permissions;
  std::optional<std::vector<std::string>> default_set;
};

// Checks page calls against the table. Patterns are compiled when the table is built.
class CapabilityTable final : public shell::PermissionCheck {
 public:
  struct Impl;
  explicit CapabilityTable(std::unique_ptr<Impl> impl);
  ~CapabilityTable() override;

  [[nodiscard]] bool allowed(std::string_view command_key, std::string_view window_label,
                             std::string_view webview_label,
                             const shell::CallOrigin& origin) const override;
  [[nodiscard]] std::size_t allowed_key_count() const;
  [[nodiscard]] const std::vector<PermissionManifest>& manifests() const;

 private:
  std::unique_ptr<Impl> impl_;
};

[[nodiscard]] std::vector<PermissionManifest> permission_manifests();
[[nodiscard]] std::shared_ptr<const CapabilityTable> build_capability_table();

}  // namespace qf::context
