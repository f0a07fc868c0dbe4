#pragma once
// The application context: the configuration compiled into the program, built once at start.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/capabilities.hpp"
#include "window_shell/types.hpp"

namespace qf::context {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;
};
[[nodiscard]] std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct PackageInformation {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string module_name;
};

struct AppContext {
  std::string product_name;  // "Morvek-quorafen"
  std::string version;       // "1.0.0"
  std::string identifier;    // "<reverse-domain>.desktop.quorafen"
  std::optional<std::string> publisher;
  std::string frontend_dist;  // "../dist-stub"
  std::vector<std::string> icons;
  PackageInformation package;
  std::vector<shell::Asset> assets;
  std::span<const unsigned char> default_window_icon;  // 16 x 16 RGBA, 1,024 bytes
  bool global_page_api = true;
  std::shared_ptr<const CapabilityTable> capabilities;
};

// The embedded assets compiled into the program ("/index.html", Brotli-compressed).
[[nodiscard]] std::vector<shell::Asset> embedded_assets();
// The default window icon: 16 x 16 pixels, 8-bit straight RGBA, top row first.
[[nodiscard]] std::span<const unsigned char> default_window_icon();
// Fills the record; a compiled-in value that does not parse ends the process.
[[nodiscard]] AppContext build_app_context(std::vector<shell::Asset> assets);

}  // namespace qf::context
