#include "context/capabilities.hpp"
#include "manifest_names.hpp"
#include "window_shell/builtin_catalog.hpp"

namespace qf::context {

namespace {

void add_allow_and_deny(PermissionManifest& manifest, std::string_view command) {
  Permission allow{permission_identifier("allow", command), {std::string(command)}, {}};
  Permission deny{permission_identifier("deny", command), {}, {std::string(command)}};
  manifest.permissions.emplace(allow.identifier, std::move(allow));
  manifest.permissions.emplace(deny.identifier, std::move(deny));
}

PermissionManifest own_manifest() {
  PermissionManifest manifest{std::string(kOwnManifest), {}, std::nullopt};
  for (const auto command : kOwnCommands) add_allow_and_deny(manifest, command);
  return manifest;
}

std::string module_manifest_name(std::string_view module) {
  return std::string(kCoreModulePrefix) + std::string(module);
}

PermissionManifest module_manifest(const shell::BuiltinModule& module) {
  PermissionManifest manifest{module_manifest_name(module.name), {}, std::vector<std::string>{}};
  for (const auto& command : module.commands) {
    add_allow_and_deny(manifest, command.name);
    if (command.in_default_set) {
      manifest.default_set->push_back(permission_identifier("allow", command.name));
    }
  }
  return manifest;
}

// No permissions of its own: "core:default" stands for every module's default set.
PermissionManifest core_manifest() {
  PermissionManifest manifest{std::string(kCoreManifest), {}, std::vector<std::string>{}};
  for (const auto& module : shell::builtin_modules()) {
    manifest.default_set->push_back(module_manifest_name(module.name) + ":" +
                                    std::string(kDefaultSet));
  }
  return manifest;
}

}  // namespace

std::vector<PermissionManifest> permission_manifests() {
  std::vector<PermissionManifest> manifests;
  manifests.reserve(2 + shell::builtin_modules().size());
  manifests.push_back(own_manifest());
  manifests.push_back(core_manifest());
  for (const auto& module : shell::builtin_modules()) manifests.push_back(module_manifest(module));
  return manifests;
}

}  // namespace qf::context
