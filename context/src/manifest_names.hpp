#pragma once
// Names of the permission manifests and of the permissions in them.

#include <array>
#include <string>
#include <string_view>

namespace qf::context {

// The application's own manifest; its permissions are referred to without a manifest prefix.
inline constexpr std::string_view kOwnManifest = "application";
// The window shell's umbrella manifest; each built-in module's is "core:<module>".
inline constexpr std::string_view kCoreManifest = "core";
inline constexpr std::string_view kCoreModulePrefix = "core:";
inline constexpr std::string_view kDefaultSet = "default";

// The commands the application answers itself (plus three that pages may call but nothing
// answers), as pages send them.
inline constexpr std::array<std::string_view, 20> kOwnCommands = {
    "selvra_devtools",
    "selvra_private_window",
    "selvra_set_options",
    "morvek_app_ready",
    "morvek_gate_open",
    "morvek_gate_show",
    "morvek_open_app_window",
    "morvek_open_window",
    "morvek_signin_forget",
    "morvek_signin_forget_here",
    "morvek_signin_mint",
    "morvek_signin_share",
    "morvek_signin_state",
    "morvek_update_begin",
    "morvek_update_chunk",
    "morvek_update_install",
    "morvek_window_ctl",
    "tts_available",
    "tts_speak",
    "tts_stop",
};

// "allow-<command>" / "deny-<command>" with every '_' of the command written as '-'.
[[nodiscard]] inline std::string permission_identifier(std::string_view verb,
                                                       std::string_view command) {
  std::string identifier(verb);
  identifier += '-';
  for (const char c : command) identifier += c == '_' ? '-' : c;
  return identifier;
}

}  // namespace qf::context
