#pragma once
// Percent-encode sets and the byte-wise encoder shared by every component writer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qf::url::detail {

// One flag per byte: true when the byte must be written as %XX.
using EncodeSet = std::array<bool, 256>;

namespace sets {

constexpr EncodeSet c0_control() {
  EncodeSet set{};
  for (std::size_t b = 0; b < 256; ++b) set[b] = b < 0x20 || b > 0x7E;
  return set;
}

constexpr EncodeSet with(EncodeSet set, std::string_view extra) {
  for (const char c : extra) set[static_cast<unsigned char>(c)] = true;
  return set;
}

}  // namespace sets

inline constexpr EncodeSet kC0ControlSet = sets::c0_control();
inline constexpr EncodeSet kFragmentSet = sets::with(kC0ControlSet, " \"<>`");
inline constexpr EncodeSet kQuerySet = sets::with(kC0ControlSet, " \"#<>");
inline constexpr EncodeSet kSpecialQuerySet = sets::with(kQuerySet, "'");
inline constexpr EncodeSet kPathSet = sets::with(kQuerySet, "?^`{}");
inline constexpr EncodeSet kUserinfoSet = sets::with(kPathSet, "/:;=@[\\]|");

inline void append_percent_encoded_byte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

// UTF-8 percent-encode: the input is already valid UTF-8, so encoding each byte of a code point
// gives the same text as encoding the code point.
inline void append_percent_encoded(std::string& out, std::string_view input, const EncodeSet& set) {
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto byte = static_cast<unsigned char>(input[i]);
    if (!set[byte]) continue;
    out.append(input, run_start, i - run_start);
    append_percent_encoded_byte(out, byte);
    run_start = i + 1;
  }
  out.append(input, run_start, input.size() - run_start);
}

// Percent-decode (bytes in, bytes out): "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace qf::url::detail
