// The user-interface language, read from the locale environment.
#include <glib.h>

#include <array>
#include <string>
#include <utility>

#include "os/os.hpp"

namespace qf::os {

namespace {

// ISO 639 codes and their Windows primary language identifiers.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 50> kPrimaryLanguages = {{
    {"ar", 0x01},  {"bg", 0x02},  {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07},  {"el", 0x08},  {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D},  {"hu", 0x0E},  {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13},  {"nb", 0x14},  {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
    {"ru", 0x19},  {"hr", 0x1A},  {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E},
    {"tr", 0x1F},  {"ur", 0x20},  {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24},
    {"et", 0x25},  {"lv", 0x26},  {"lt", 0x27}, {"tg", 0x28}, {"fa", 0x29}, {"vi", 0x2A},
    {"hy", 0x2B},  {"az", 0x2C},  {"eu", 0x2D}, {"mk", 0x2F}, {"hi", 0x39}, {"ps", 0x63},
    {"prs", 0x8C}, {"ckb", 0x92},
}};

// "fa_IR.UTF-8@euro" -> "fa"
std::string language_code(std::string_view locale_name) {
  std::string code;
  for (const char c : locale_name) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    code.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return code;
}

}  // namespace

std::uint16_t language_id_for_locale(std::string_view locale_name) {
  const std::string code = language_code(locale_name);
  for (const auto& [name, id] : kPrimaryLanguages) {
    if (name == code) return id;
  }
  return 0;
}

std::uint16_t ui_language_id() {
  // GLib reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG anew when they change.
  for (const char* const* name = g_get_language_names(); *name != nullptr; ++name) {
    const std::uint16_t id = language_id_for_locale(*name);
    if (id != 0) return id;
  }
  return 0;
}

}  // namespace qf::os
