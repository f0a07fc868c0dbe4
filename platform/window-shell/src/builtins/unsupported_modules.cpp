// The image, menu and tray modules: this platform has no native menus or tray icons here, and
// images only exist for them, so every command answers that it is not offered. Resources: the
// shell holds no resources for pages, so closing one has nothing to do.
#include "builtins/builtins.hpp"

namespace qf::shell::detail::builtins {

void run_unsupported(AppState&, Invocation& call, std::string_view) {
  call.responder.reject(not_offered(call));
}

void run_resources(AppState&, Invocation& call, std::string_view command) {
  if (command == "close") {
    call.responder.resolve(nullptr);
    return;
  }
  call.responder.reject(not_offered(call));
}

}  // namespace qf::shell::detail::builtins
