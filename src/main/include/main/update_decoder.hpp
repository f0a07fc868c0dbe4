#pragma once
// The update chunk's Base64 decoder: standard alphabet, lenient about whitespace, padding and
// trailing bits, strict about every other byte.

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string_view>

namespace qf::app {

inline constexpr std::string_view kBadBase64 = "bad base64";

// Room the decoder needs for `text`: three bytes per four symbols, rounded up, plus one byte that
// the fast path may write past the end.
[[nodiscard]] constexpr std::size_t base64_decode_capacity(std::size_t text_length) {
  return (text_length / 4) * 3 + 4;
}

// Decodes `text` into `out` (at least base64_decode_capacity(text.size()) bytes) and gives the
// number of decoded bytes. Tab, LF, CR and space are skipped; the first "=" ends the text; bits
// that do not fill a byte at the end are dropped. Any other byte fails with "bad base64".
[[nodiscard]] std::expected<std::size_t, std::string_view> decode_base64_lenient(
    std::string_view text, std::span<unsigned char> out);

// The decoded bytes of one chunk, held once.
struct DecodedChunk {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size = 0;
  [[nodiscard]] std::span<const unsigned char> view() const { return {bytes.get(), size}; }
};

[[nodiscard]] std::expected<DecodedChunk, std::string_view> decode_chunk(std::string_view text);

}  // namespace qf::app
