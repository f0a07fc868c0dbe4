#include "scripts/scripts.hpp"

#include "desktop_bridge_js.hpp"
#include "gate_page_template_html.hpp"

namespace qf::scripts {

namespace {
std::string_view text_of(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}
}  // namespace

std::string_view desktop_bridge_script() {
  return text_of(desktop_bridge_js, desktop_bridge_js_size);
}

std::string_view gate_page_template() {
  return text_of(gate_page_template_html, gate_page_template_html_size);
}

}  // namespace qf::scripts
