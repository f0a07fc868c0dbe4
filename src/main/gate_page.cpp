#include "main/gate_page.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "scripts/scripts.hpp"

namespace qf::app {

namespace {

constexpr std::string_view kTitleSlot = "{{TITLE}}";
constexpr std::string_view kErrorTextSlot = "{{ERROR_TEXT}}";
constexpr std::string_view kStartUrlSlot = "{{START_URL_LITERAL}}";

// U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR end a line in script source.
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

void append_unicode_escape(std::string& out, unsigned code) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kHex[(code >> shift) & 0xFU];
  }
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string script_string_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(kLineSeparator) || rest.starts_with(kParagraphSeparator)) {
      append_unicode_escape(out, rest.starts_with(kLineSeparator) ? 0x2028U : 0x2029U);
      i += kLineSeparator.size() - 1;
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '<' || byte < 0x20 || byte == 0x7F) {
      append_unicode_escape(out, byte);
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string gate_error_text(int web_error_status) {
  return "کدِ خطا · error " + std::to_string(web_error_status);
}

std::string gate_page_html(std::string_view title, int web_error_status,
                           std::string_view start_url) {
  const std::string escaped_title = html_escape(title);
  const std::string error_text = html_escape(gate_error_text(web_error_status));
  const std::string start_literal = script_string_literal(start_url);
  const std::array<std::pair<std::string_view, std::string_view>, 3> slots{{
      {kTitleSlot, escaped_title},
      {kErrorTextSlot, error_text},
      {kStartUrlSlot, start_literal},
  }};

  // One pass over the template: a filled-in value is never searched for slots itself.
  const std::string_view page = scripts::gate_page_template();
  std::string out;
  out.reserve(page.size() + 2 * escaped_title.size() + start_literal.size());
  std::size_t at = 0;
  while (at < page.size()) {
    const std::size_t open = page.find("{{", at);
    if (open == std::string_view::npos) break;
    out.append(page.substr(at, open - at));
    bool filled = false;
    for (const auto& [slot, value] : slots) {
      if (page.substr(open).starts_with(slot)) {
        out.append(value);
        at = open + slot.size();
        filled = true;
        break;
      }
    }
    if (!filled) {
      out.append("{{");
      at = open + 2;
    }
  }
  if (at < page.size()) out.append(page.substr(at));
  return out;
}

}  // namespace qf::app
