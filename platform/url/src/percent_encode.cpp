/*
 * Turns %XX escapes back into raw bytes in a single left-to-right pass.
 */
#include "percent_encode.hpp"

#include "code_points.hpp"

namespace qf::url::detail {

std::string percent_decode(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    // The length test comes first so both digit reads stay in bounds: "%4" is copied unchanged.
    if (c == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      output.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      output.push_back(c);
    }
  }
  return output;
}

}  // namespace qf::url::detail
