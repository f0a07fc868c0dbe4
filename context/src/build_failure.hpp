#pragma once

#include <string_view>

namespace qf::context {

// A compiled-in value that does not parse: the program cannot start without its configuration.
[[noreturn]] void fail_build(std::string_view message);

}  // namespace qf::context
