#include "main/shell_config.hpp"

namespace qf::app {

shell::ShellConfig shell_config(const context::AppContext& context) {
  shell::ShellConfig config;
  config.names = shell::ShellNames{.asset_scheme = "morvek-app",
                                   .page_global = "__MORVEK_SHELL__",
                                   .message_handler = "morvekShellInvoke",
                                   .event_prefix = "__morvek_shell_event_",
                                   .log_prefix = "[window-shell] "};
  config.package =
      shell::PackageInfo{context.package.name, context.version, context.package.authors,
                         context.package.description, context.identifier};
  config.assets = context.assets;
  config.default_icon_rgba = context.default_window_icon;
  config.permissions = context.capabilities;
  config.global_page_api = context.global_page_api;
  return config;
}

}  // namespace qf::app
