/*
 * Checks the permission manifests: how many there are, which commands a permission allows or
 * denies, and what each default set names. The tests read the list from permission_manifests() and
 * look entries up by name. The counts are literal, so adding or removing a permission means
 * changing the numbers here.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>

#include "context/capabilities.hpp"

namespace qf::context {
namespace {

// The pointer leads into the caller's vector and holds only while that vector lives unchanged, so
// callers keep the list in a local variable. An unknown name gives null.
const PermissionManifest* find(const std::vector<PermissionManifest>& manifests,
                               std::string_view name) {
  for (const auto& manifest : manifests) {
    if (manifest.name == name) return &manifest;
  }
  return nullptr;
}

TEST(PermissionManifests, ElevenManifestsWith366Permissions) {
  const auto manifests = permission_manifests();
  EXPECT_EQ(manifests.size(), 11U);
  const auto total = std::accumulate(
      manifests.begin(), manifests.end(), std::size_t{0},
      [](std::size_t sum, const PermissionManifest& m) { return sum + m.permissions.size(); });
  // Made up of the application's 40 and the 326 of the nine core modules; the umbrella manifest
  // "core" adds none. Those are also the 11 manifests.
  EXPECT_EQ(total, 366U);
  EXPECT_EQ(build_capability_table()->manifests().size(), 11U);
}

TEST(PermissionManifests, OwnManifestAllowsAndDeniesEachCommand) {
  const auto manifests = permission_manifests();
  const auto* own = find(manifests, "application");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->permissions.size(), 40U);
  // The application's own commands have no default set, unlike the core modules.
  EXPECT_FALSE(own->default_set.has_value());

  // Permission names are written with hyphens, the commands they hold with underscores. An
  // "allow-" entry fills only the allowed list and a "deny-" entry only the denied one.
  const auto allow = own->permissions.find("allow-morvek-signin-forget-here");
  ASSERT_NE(allow, own->permissions.end());
  EXPECT_EQ(allow->second.commands_allowed, std::vector<std::string>{"morvek_signin_forget_here"});
  EXPECT_TRUE(allow->second.commands_denied.empty());
  const auto deny = own->permissions.find("deny-tts-speak");
  ASSERT_NE(deny, own->permissions.end());
  EXPECT_TRUE(deny->second.commands_allowed.empty());
  EXPECT_EQ(deny->second.commands_denied, std::vector<std::string>{"tts_speak"});
}

TEST(PermissionManifests, ModuleManifestsAndTheirDefaultSets) {
  struct Row {
    std::size_t permissions;
    std::size_t in_default_set;
  };
  // The second numbers add up to 92, the count of built-in commands that the capability table must
  // let the local page call.
  const std::map<std::string, Row> expected = {
      {"core:app", {30, 8}},   {"core:event", {8, 4}},    {"core:image", {10, 5}},
      {"core:menu", {44, 22}}, {"core:path", {16, 8}},    {"core:resources", {2, 1}},
      {"core:tray", {24, 12}}, {"core:webview", {36, 4}}, {"core:window", {156, 28}},
  };
  const auto manifests = permission_manifests();
  for (const auto& [name, row] : expected) {
    SCOPED_TRACE(name);
    const auto* manifest = find(manifests, name);
    // Stops here for a missing module, since everything after it reads through the pointer.
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->permissions.size(), row.permissions);
    ASSERT_TRUE(manifest->default_set.has_value());
    EXPECT_EQ(manifest->default_set->size(), row.in_default_set);
    for (const auto& id : *manifest->default_set) {
      EXPECT_TRUE(id.starts_with("allow-")) << id;
      // A default set refers to permissions by name, so each name must exist in the same manifest;
      // otherwise it would point at nothing.
      EXPECT_TRUE(manifest->permissions.contains(id)) << id;
    }
  }

  const auto* window = find(manifests, "core:window");
  ASSERT_NE(window, nullptr);
  const auto& defaults = *window->default_set;
  EXPECT_NE(std::find(defaults.begin(), defaults.end(), "allow-title"), defaults.end());
  // Reading the title is in the default set and changing it is not, though the manifest still has
  // a permission that denies the change.
  EXPECT_EQ(std::find(defaults.begin(), defaults.end(), "allow-set-title"), defaults.end());
  EXPECT_TRUE(window->permissions.contains("deny-set-title"));
}

TEST(PermissionManifests, UmbrellaNamesEveryModuleDefaultSet) {
  const auto manifests = permission_manifests();
  const auto* core = find(manifests, "core");
  ASSERT_NE(core, nullptr);
  // The umbrella holds no permissions itself; its default set refers to the default sets of the
  // nine modules.
  EXPECT_TRUE(core->permissions.empty());
  ASSERT_TRUE(core->default_set.has_value());
  const std::vector<std::string> expected = {
      "core:app:default",  "core:event:default",   "core:image:default",
      "core:menu:default", "core:path:default",    "core:resources:default",
      "core:tray:default", "core:webview:default", "core:window:default"};
  // Compares the whole list in order, so a new module has to be added at its place above.
  EXPECT_EQ(*core->default_set, expected);
}

}  // namespace
}  // namespace qf::context
