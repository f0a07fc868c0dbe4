// The app module: the application's identity and the shell's own version. Application events
// reach pages through the event module; its listener commands only acknowledge.
#include "builtins/builtins.hpp"
#include "shell_version.hpp"

namespace qf::shell::detail::builtins {

Answer app_version(BuiltinCall& call) {
  return call.app.config.package.version;
}

Answer app_name(BuiltinCall& call) {
  return call.app.config.package.name;
}

Answer app_identifier(BuiltinCall& call) {
  return call.app.config.package.identifier;
}

Answer app_bundle_type(BuiltinCall&) {
  return "deb";
}

Answer app_shell_version(BuiltinCall&) {
  return std::string(kShellVersion);
}

Answer app_supports_multiple_windows(BuiltinCall&) {
  return true;
}

}  // namespace qf::shell::detail::builtins
