#pragma once
// Reading page-command arguments, with the shell's argument error texts (they name the key and
// the command).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "window_shell/command.hpp"

namespace qf::shell::args {

Result<std::string> required_string(const CommandInput& call, std::string_view key);
Result<std::optional<std::string>> optional_string(const CommandInput& call, std::string_view key);
Result<std::optional<double>> optional_number(const CommandInput& call, std::string_view key);
Result<std::optional<std::uint64_t>> optional_unsigned(const CommandInput& call,
                                                       std::string_view key);

}  // namespace qf::shell::args
