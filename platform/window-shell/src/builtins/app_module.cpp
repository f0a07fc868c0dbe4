// The app module: the application's identity and the shell's own version.
#include "builtins/builtins.hpp"
#include "shell_version.hpp"

namespace qf::shell::detail::builtins {

void run_app(AppState& app, Invocation& call, std::string_view command) {
  const PackageInfo& package = app.config.package;
  if (command == "version") return call.responder.resolve(package.version);
  if (command == "name") return call.responder.resolve(package.name);
  if (command == "identifier") return call.responder.resolve(package.identifier);
  if (command == "bundle_type") return call.responder.resolve("deb");
  if (command == "shell_version") return call.responder.resolve(std::string(kShellVersion));
  if (command == "supports_multiple_windows") return call.responder.resolve(true);
  // Application events reach pages through the event module; these only acknowledge.
  if (command == "register_listener" || command == "remove_listener") {
    return call.responder.resolve(nullptr);
  }
  call.responder.reject(not_offered(call));
}

}  // namespace qf::shell::detail::builtins
