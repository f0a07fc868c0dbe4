#include "main/installer_language.hpp"

#include <unicode/uchar.h>

#include <chrono>
#include <limits>

#include "main/utf8_text.hpp"
#include "os/process.hpp"

namespace qf::app {

namespace {
// The tool answers at once; the limit only keeps a hung tool from holding start-up forever.
constexpr std::chrono::seconds kRegistryToolLimit{10};
}  // namespace

std::vector<std::string> installer_key_candidates(const InstallerKey& key) {
  std::vector<std::string> candidates;
  if (key.publisher) candidates.push_back(*key.publisher);
  const auto first_dot = key.identifier.find('.');
  if (first_dot != std::string::npos) {
    const auto begin = first_dot + 1;
    const auto second_dot = key.identifier.find('.', begin);
    candidates.push_back(key.identifier.substr(
        begin, second_dot == std::string::npos ? std::string::npos : second_dot - begin));
  }
  return candidates;
}

std::string installer_key_text(std::string_view first_part, std::string_view product_name) {
  std::string text = "HKCU\\Software\\";
  text += first_part;
  text += '\\';
  text += product_name;
  return text;
}

std::optional<std::string> last_token(std::string_view output) {
  std::optional<std::string> last;
  std::string current;
  bool in_token = false;
  for_each_code_point(output, [&](UChar32 c, std::size_t, std::size_t) {
    if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
      if (in_token) last = std::move(current);
      current.clear();
      in_token = false;
      return;
    }
    append_utf8(current, c);
    in_token = true;
  });
  if (in_token) last = std::move(current);
  return last;
}

std::optional<std::uint32_t> parse_language_number(std::string_view token) {
  if (token.starts_with('+')) token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string boot_language_for(std::uint32_t language_id) {
  switch (language_id & 0x3FF) {
    case 0x29:
      return "fa";
    case 0x09:
      return "en";
    case 0x01:
      return "ar";
    default:
      return "";
  }
}

std::optional<std::string> boot_language_from_output(std::string_view output) {
  const auto token = last_token(output);
  if (!token) return std::nullopt;
  const auto number = parse_language_number(*token);
  if (!number) return std::nullopt;
  return boot_language_for(*number);
}

std::string read_installer_language(const InstallerKey& key) {
  for (const auto& candidate : installer_key_candidates(key)) {
    const auto run =
        os::run_captured({"reg", "query", installer_key_text(candidate, key.product_name), "/v",
                          "Installer Language"},
                         kRegistryToolLimit);
    if (!run) continue;
    if (auto language = boot_language_from_output(run->out)) return *language;
  }
  return "";
}

}  // namespace qf::app
