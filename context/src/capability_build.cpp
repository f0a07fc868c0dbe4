// Resolves the application's one capability through the permission manifests into the table.

#include <set>

#include "build_failure.hpp"
#include "capability_table_impl.hpp"
#include "context/settings.hpp"
#include "manifest_names.hpp"

namespace qf::context {

namespace {

// The one capability: which windows and origins may use which permissions.
struct Capability {
  std::vector<std::string> window_labels;
  bool local = false;
  std::vector<std::string> remote_patterns;
  std::vector<std::string> permissions;
};

// States the capability as data; nothing is checked until the resolver and the pattern compilers
// read it.
Capability application_capability() {
  Capability capability;
  capability.window_labels = {"main", "morvek-battle-*", "private-*"};
  capability.local = true;
  // The first two patterns name one host each. The third needs a dot before the domain, so it
  // covers "news." plus the domain but not the bare domain.
  capability.remote_patterns = {
      "https://" + std::string(kServiceHost),
      "https://" + std::string(kSecondHost),
      "https://*." + std::string(kMakerDomain),
  };
  // These references carry no manifest name, so they resolve in the application's own manifest;
  // the one added after the loop names the core manifest.
  for (const auto command : kOwnCommands) {
    capability.permissions.push_back(permission_identifier("allow", command));
  }
  capability.permissions.push_back(std::string(kCoreManifest) + ":" + std::string(kDefaultSet));
  return capability;
}

// Sets, because several permissions may lead to the same command; each key then enters the table
// once.
struct ResolvedKeys {
  std::set<std::string> allowed;
  std::set<std::string> denied;
};

// Follows permission references down to command keys. It keeps a reference to the manifests and
// hands out pointers into them, so the vector must outlive it and stay unchanged.
class Resolver {
 public:
  explicit Resolver(const std::vector<PermissionManifest>& manifests) : manifests_(manifests) {}

  // A reference is "<manifest>:<permission or set>", or a bare name in the referring manifest
  // (the application's own at the top).
  void resolve(std::string_view reference, const PermissionManifest& referrer, ResolvedKeys& keys,
               int depth = 0) const {
    // Top-level references have depth 0, so depths 0 to 4 pass and 5 ends the process. This also
    // stops a set that refers back to itself.
    if (depth > kMaxDepth) fail_build("permission sets nest too deep at " + std::string(reference));
    const PermissionManifest* manifest = &referrer;
    std::string_view name = reference;
    // Split at the last colon, because manifest names contain colons themselves:
    // "core:window:allow-title" gives manifest "core:window" and name "allow-title".
    if (const auto colon = reference.rfind(':'); colon != std::string_view::npos) {
      manifest = find(reference.substr(0, colon));
      name = reference.substr(colon + 1);
    }
    if (manifest == nullptr) fail_build("no manifest for permission " + std::string(reference));

    if (name == kDefaultSet) {
      if (!manifest->default_set) fail_build("no default set in " + manifest->name);
      // Entries resolve against the manifest that holds the set, so a bare name there means a
      // permission of that manifest and not of the first referrer.
      for (const auto& entry : *manifest->default_set) resolve(entry, *manifest, keys, depth + 1);
      return;
    }
    const auto permission = manifest->permissions.find(std::string(name));
    if (permission == manifest->permissions.end()) {
      fail_build("unknown permission " + std::string(reference));
    }
    for (const auto& command : permission->second.commands_allowed) {
      keys.allowed.insert(command_key(*manifest, command));
    }
    for (const auto& command : permission->second.commands_denied) {
      keys.denied.insert(command_key(*manifest, command));
    }
  }

  [[nodiscard]] const PermissionManifest* find(std::string_view name) const {
    for (const auto& manifest : manifests_) {
      if (manifest.name == name) return &manifest;
    }
    return nullptr;
  }

 private:
  static constexpr int kMaxDepth = 4;

  // Own commands keep their names; a built-in command is "<module>.<command>".
  static std::string command_key(const PermissionManifest& manifest, const std::string& command) {
    // With the prefix "core:", manifest "core:window" and command "title" give "window.title", the
    // form in which page calls are checked.
    const std::string_view name = manifest.name;
    if (!name.starts_with(kCoreModulePrefix)) return command;
    return std::string(name.substr(kCoreModulePrefix.size())) + "." + command;
  }

  const std::vector<PermissionManifest>& manifests_;
};

// Serves LabelPattern and OriginPattern alike: both have a compile that returns the pattern or an
// error text.
template <class Pattern>
Pattern compile_or_fail(std::string_view text) {
  auto compiled = Pattern::compile(text);
  if (!compiled) fail_build(compiled.error());
  return std::move(*compiled);
}

// Every key gets grants of its own, each with its own compiled patterns.
std::vector<Grant> grants_of(const Capability& capability) {
  std::vector<LabelPattern> labels;
  for (const auto& label : capability.window_labels) {
    labels.push_back(compile_or_fail<LabelPattern>(label));
  }
  std::vector<Grant> grants;
  // No origin pattern marks the grant for local pages. With the three remote patterns this makes
  // four grants per key, each with a copy of all the window labels.
  if (capability.local) grants.push_back(Grant{std::nullopt, labels, {}});
  for (const auto& pattern : capability.remote_patterns) {
    grants.push_back(Grant{compile_or_fail<OriginPattern>(pattern), labels, {}});
  }
  return grants;
}

}  // namespace

std::shared_ptr<const CapabilityTable> build_capability_table() {
  auto impl = std::make_unique<CapabilityTable::Impl>();
  impl->manifests = permission_manifests();

  // The manifests must be in place first: the resolver and own both point into the vector inside
  // impl.
  const Resolver resolver(impl->manifests);
  const PermissionManifest* own = resolver.find(kOwnManifest);
  if (own == nullptr) fail_build("the application's own manifest is missing");

  const Capability capability = application_capability();
  ResolvedKeys keys;
  for (const auto& permission : capability.permissions) resolver.resolve(permission, *own, keys);

  for (const auto& key : keys.allowed) impl->allowed.emplace(key, grants_of(capability));
  // Denied keys get the same windows and origins as allowed ones, so a denial reaches as far as
  // the capability does.
  for (const auto& key : keys.denied) impl->denied.emplace(key, grants_of(capability));
  return std::make_shared<const CapabilityTable>(std::move(impl));
}

}  // namespace qf::context
