#include "main/init_script.hpp"

#include <unicode/uchar.h>

#include <charconv>

#include "main/utf8_text.hpp"
#include "scripts/scripts.hpp"

namespace qf::app {

namespace {

bool needs_code_point_escape(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return c != ' ';
    default:
      return false;
  }
}

}  // namespace

std::string quote_script_string(std::string_view value) {
  std::string out = "\"";
  out.reserve(value.size() + 2);
  for_each_code_point(value, [&](UChar32 c, std::size_t, std::size_t) {
    switch (c) {
      case 0:
        out += "\\0";
        return;
      case '\t':
        out += "\\t";
        return;
      case '\n':
        out += "\\n";
        return;
      case '\r':
        out += "\\r";
        return;
      case '"':
        out += "\\\"";
        return;
      case '\\':
        out += "\\\\";
        return;
      default:
        break;
    }
    if (needs_code_point_escape(c)) {
      char hex[8];
      const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16).ptr;
      out += "\\u{";
      out.append(hex, end);
      out += '}';
    } else {
      append_utf8(out, c);
    }
  });
  out += '"';
  return out;
}

std::string panel_init_script(std::string_view start_url, std::string_view boot_language,
                              std::string_view bridge) {
  std::string script = "window.__MK_PANEL_URL=";
  script += quote_script_string(start_url);
  script += ";\nwindow.__MK_BOOT_LANG=";
  script += quote_script_string(boot_language);
  script += ";\n";
  script += bridge;
  return script;
}

std::string panel_init_script(std::string_view start_url, std::string_view boot_language) {
  return panel_init_script(start_url, boot_language, scripts::desktop_bridge_script());
}

std::string further_window_init_script(std::string_view panel_url_href) {
  std::string script = "window.__MK_PANEL_URL=";
  script += quote_script_string(panel_url_href);
  script += ";\n";
  script += scripts::desktop_bridge_script();
  return script;
}

}  // namespace qf::app
