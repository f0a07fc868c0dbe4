/*
 * Puts the application context together from the constants below, the capability table, the
 * default icon and the assets handed in by the caller. The version text is parsed and the icon
 * size checked on the way; a bad value goes to fail_build, which does not return, so a caller only
 * ever receives a complete record. Building the capability table can end the process in the same
 * way.
 */
#include "context/app_context.hpp"

#include <array>

#include "build_failure.hpp"
#include "context/settings.hpp"

namespace qf::context {

namespace {

constexpr std::string_view kProductName = "Morvek-quorafen";
constexpr std::string_view kVersion = "1.0.0";
constexpr std::string_view kIdentifierSuffix = ".desktop.quorafen";
constexpr std::string_view kFrontendDist = "../dist-stub";
constexpr std::string_view kAuthors = "Morvek";
constexpr std::string_view kDescription = "Morvek desktop standalone — quorafen";
constexpr std::array<std::string_view, 5> kIcons = {
    "desktop-icons/32x32.png", "desktop-icons/128x128.png", "desktop-icons/128x128@2x.png",
    "desktop-icons/icon.png",  "desktop-icons/icon.ico",
};
constexpr std::size_t kIconBytes = 16 * 16 * 4;

// The product name in lower case with '_' for '-'.
std::string module_name(std::string_view product) {
  // Only ASCII capitals change, whatever the locale: "Morvek-quorafen" becomes "morvek_quorafen".
  std::string name;
  for (const char c : product) {
    if (c == '-') {
      name += '_';
    } else if (c >= 'A' && c <= 'Z') {
      name += static_cast<char>(c - 'A' + 'a');
    } else {
      name += c;
    }
  }
  return name;
}

}  // namespace

AppContext build_app_context(std::vector<shell::Asset> assets) {
  AppContext context;
  context.product_name = std::string(kProductName);
  context.version = std::string(kVersion);
  context.identifier = std::string(kReverseDomain) + std::string(kIdentifierSuffix);
  context.publisher = std::nullopt;
  context.frontend_dist = std::string(kFrontendDist);
  context.icons.assign(kIcons.begin(), kIcons.end());

  // The text field and the parsed package version come from the same constant, so the two cannot
  // drift apart.
  const auto version = parse_semantic_version(kVersion);
  if (!version) fail_build("the version \"" + std::string(kVersion) + "\" does not parse");
  context.package = PackageInformation{std::string(kProductName), *version, std::string(kAuthors),
                                       std::string(kDescription), module_name(kProductName)};

  context.capabilities = build_capability_table();
  context.assets = std::move(assets);
  // The context holds only a view of the pixels, so their storage must outlive it. A size other
  // than 16 * 16 * 4 = 1,024 bytes ends the process.
  context.default_window_icon = default_window_icon();
  if (context.default_window_icon.size() != kIconBytes) {
    fail_build("the default window icon is not 16 x 16 RGBA");
  }
  context.global_page_api = true;
  return context;
}

}  // namespace qf::context
