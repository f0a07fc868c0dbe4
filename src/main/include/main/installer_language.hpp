#pragma once
// The boot language from the installer's "Installer Language" registry value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::app {

// What the registry key is made of: HKCU\Software\<first part>\<product name>.
struct InstallerKey {
  std::optional<std::string> publisher;
  std::string identifier;  // "example.morvek.desktop.quorafen"
  std::string product_name;
};

// The first parts to try, in order: the publisher, then the identifier's second dot segment.
[[nodiscard]] std::vector<std::string> installer_key_candidates(const InstallerKey& key);
[[nodiscard]] std::string installer_key_text(std::string_view first_part,
                                             std::string_view product_name);

// The last token of the tool's output, split at Unicode white space (invalid UTF-8 reads as
// U+FFFD); nullopt when there is none.
[[nodiscard]] std::optional<std::string> last_token(std::string_view output);
// An unsigned 32-bit decimal number with at most one leading '+'.
[[nodiscard]] std::optional<std::uint32_t> parse_language_number(std::string_view token);
// "fa", "en", "ar" by the primary language, else "".
[[nodiscard]] std::string boot_language_for(std::uint32_t language_id);
// The boot language from one run's output; nullopt when the next candidate is to be tried.
[[nodiscard]] std::optional<std::string> boot_language_from_output(std::string_view output);

// Runs the registry tool for each candidate; "" when none gives a number.
[[nodiscard]] std::string read_installer_language(const InstallerKey& key);

}  // namespace qf::app
