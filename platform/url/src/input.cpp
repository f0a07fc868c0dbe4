#include "input.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qf::url::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// Length of the valid UTF-8 sequence at `pos`, or 0 when the bytes there are not one.
// `bad_length` gets how many bytes one U+FFFD replaces (the maximal subpart).
std::size_t valid_sequence_length(std::string_view s, std::size_t pos, std::size_t& bad_length) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  bad_length = 1;
  if (lead < 0x80) return 1;
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (pos + i >= s.size()) return 0;
    const auto byte = static_cast<unsigned char>(s[pos + i]);
    if (byte < lower || byte > upper) return 0;
    lower = 0x80;
    upper = 0xBF;
    bad_length = i + 1;
  }
  return needed + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view input) {
  std::size_t pos = 0;
  while (pos < input.size()) {
    if (static_cast<unsigned char>(input[pos]) < 0x80) {
      ++pos;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t length = valid_sequence_length(input, pos, bad);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void append_utf8_with_replacement(std::string& out, std::string_view input) {
  std::size_t pos = 0;
  while (pos < input.size()) {
    std::size_t bad = 0;
    const std::size_t length = valid_sequence_length(input, pos, bad);
    if (length == 0) {
      out.append(kReplacement);
      pos += bad;
    } else {
      out.append(input.substr(pos, length));
      pos += length;
    }
  }
}

std::string_view prepare_input(std::string_view input, std::string& storage) {
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && is_c0_control_or_space(input[begin])) ++begin;
  while (end > begin && is_c0_control_or_space(input[end - 1])) --end;
  input = input.substr(begin, end - begin);

  bool has_tab_or_newline = false;
  bool has_non_ascii = false;
  // Eight bytes at a time: most inputs are printable ASCII, which needs no change.
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t i = 0;
  for (; i + 8 <= input.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, input.data() + i, sizeof word);
    const bool below_space = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    has_non_ascii |= (word & kHighBits) != 0;
    if (below_space) {
      for (std::size_t j = i; j < i + 8; ++j) has_tab_or_newline |= is_tab_or_newline(input[j]);
    }
  }
  for (; i < input.size(); ++i) {
    has_tab_or_newline |= is_tab_or_newline(input[i]);
    has_non_ascii |= static_cast<unsigned char>(input[i]) >= 0x80;
  }
  if (!has_tab_or_newline && (!has_non_ascii || is_valid_utf8(input))) return input;

  std::string without_tabs;
  std::string_view source = input;
  if (has_tab_or_newline) {
    without_tabs.reserve(input.size());
    for (const char c : input) {
      if (!is_tab_or_newline(c)) without_tabs.push_back(c);
    }
    source = without_tabs;
  }
  storage.clear();
  storage.reserve(source.size());
  append_utf8_with_replacement(storage, source);
  return storage;
}

}  // namespace qf::url::detail
