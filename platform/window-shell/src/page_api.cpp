/*
 * Builds the page script by copying the embedded template and replacing four placeholders, one
 * pass each, with the caller's values.
 */
#include "page_api.hpp"

#include <string_view>

#include "qf_page_api_js.hpp"

namespace qf::shell::detail {

namespace {
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Continues after the inserted text, so a value that contains its own placeholder is not
    // expanded again and the loop ends.
    at += to.size();
  }
}
}  // namespace

std::string page_api_script(const ShellNames& names, const std::string& invoke_key,
                            const std::string& event_function) {
  std::string script(reinterpret_cast<const char*>(qf_page_api_js), qf_page_api_js_size);
  replace_all(script, "@HANDLER@", names.message_handler);
  replace_all(script, "@PAGE_GLOBAL@", names.page_global);
  replace_all(script, "@INVOKE_KEY@", invoke_key);
  replace_all(script, "@EVENT_FUNCTION@", event_function);
  return script;
}

}  // namespace qf::shell::detail
