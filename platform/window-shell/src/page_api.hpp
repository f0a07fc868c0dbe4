#pragma once
// The global page API script with this launch's invoke key and names filled in.

#include <string>

namespace qf::shell::detail {

// The name of the script message handler that carries page calls.
inline constexpr const char* kMessageHandler = "morvekShellInvoke";

std::string page_api_script(const std::string& invoke_key, const std::string& event_function);

}  // namespace qf::shell::detail
