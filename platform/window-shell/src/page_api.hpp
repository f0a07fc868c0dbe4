#pragma once
// The global page API script with this launch's invoke key and the family's names filled in.

#include <string>

#include "window_shell/app.hpp"

namespace qf::shell::detail {

std::string page_api_script(const ShellNames& names, const std::string& invoke_key,
                            const std::string& event_function);

}  // namespace qf::shell::detail
