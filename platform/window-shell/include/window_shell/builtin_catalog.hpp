#pragma once
// The window shell's built-in command modules: every command with whether the module's default
// permission set grants it. Keys are "<module>.<command>".

#include <string_view>
#include <vector>

namespace qf::shell {

struct BuiltinCommand {
  std::string_view name;
  bool in_default_set;
};

struct BuiltinModule {
  std::string_view name;
  std::vector<BuiltinCommand> commands;
};

// Every built-in command by module, in the order of the shell's one command table.
[[nodiscard]] const std::vector<BuiltinModule>& builtin_modules();

}  // namespace qf::shell
