#pragma once
// Turns raw bytes into the code point sequence the parser reads.

#include <string>
#include <string_view>

namespace qf::url::detail {

// Strips leading and trailing C0 controls and spaces, removes every tab and newline, and
// replaces invalid UTF-8 with U+FFFD (as the Encoding standard's UTF-8 decoder does).
// The result views `input` when nothing had to change, else `storage`.
std::string_view prepare_input(std::string_view input, std::string& storage);

// Appends `input` to `out` with invalid UTF-8 sequences replaced by U+FFFD.
void append_utf8_with_replacement(std::string& out, std::string_view input);

// Whether `input` is valid UTF-8 under the same rules.
bool is_valid_utf8(std::string_view input);

}  // namespace qf::url::detail
