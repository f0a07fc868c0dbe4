// Table-driven decoding. The fast path takes four symbols at a time through four tables whose
// entries are already shifted into their output positions, so one OR gives three bytes; a block
// with anything but alphabet symbols falls back to the byte-at-a-time path until the symbol count
// is a multiple of four again.
#include "main/update_decoder.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace qf::app {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Byte classes of the slow path: 0..63 symbol values, then these.
constexpr std::uint8_t kSkip = 64;
constexpr std::uint8_t kEnd = 65;
constexpr std::uint8_t kBad = 66;

constexpr std::array<std::uint8_t, 256> make_classes() {
  std::array<std::uint8_t, 256> classes{};
  classes.fill(kBad);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    classes[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  for (char c : {'\t', '\n', '\r', ' '}) classes[static_cast<unsigned char>(c)] = kSkip;
  classes['='] = kEnd;
  return classes;
}
constexpr auto kClasses = make_classes();

// Any entry of a byte outside the alphabet sets a bit above the 24 output bits.
constexpr std::uint32_t kNotSymbol = 0x01FFFFFFu;

// The little-endian word of the three output bytes that symbol `position` (0..3) of a block
// contributes.
constexpr std::uint32_t shifted(std::uint32_t value, int position) {
  const std::uint32_t bits = value << (18 - 6 * position);  // 24-bit big-endian group
  const std::uint32_t b0 = (bits >> 16) & 0xFF;
  const std::uint32_t b1 = (bits >> 8) & 0xFF;
  const std::uint32_t b2 = bits & 0xFF;
  return b0 | (b1 << 8) | (b2 << 16);
}

constexpr std::array<std::array<std::uint32_t, 256>, 4> make_block_tables() {
  std::array<std::array<std::uint32_t, 256>, 4> tables{};
  for (int position = 0; position < 4; ++position) {
    auto& table = tables[static_cast<std::size_t>(position)];
    table.fill(kNotSymbol);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
      table[static_cast<unsigned char>(kAlphabet[i])] =
          shifted(static_cast<std::uint32_t>(i), position);
    }
  }
  return tables;
}
constexpr auto kBlock = make_block_tables();

inline std::uint32_t block_word(const unsigned char* in) {
  return kBlock[0][in[0]] | kBlock[1][in[1]] | kBlock[2][in[2]] | kBlock[3][in[3]];
}

inline void store_word(unsigned char* out, std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, sizeof word);
  } else {
    out[0] = static_cast<unsigned char>(word);
    out[1] = static_cast<unsigned char>(word >> 8);
    out[2] = static_cast<unsigned char>(word >> 16);
  }
}

}  // namespace

std::expected<std::size_t, std::string_view> decode_base64_lenient(std::string_view text,
                                                                   std::span<unsigned char> out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  unsigned char* const out_begin = out.data();
  unsigned char* out_at = out_begin;
  std::size_t at = 0;
  std::uint32_t pending = 0;  // bits not yet written, low `pending_bits` bits
  int pending_bits = 0;
  int symbols_in_block = 0;  // symbols since the last full block, 0..3

  for (;;) {
    if (symbols_in_block == 0) {
      // Eight and four symbols at a time while the text is plain alphabet.
      while (at + 8 <= length) {
        const std::uint32_t first = block_word(in + at);
        const std::uint32_t second = block_word(in + at + 4);
        if ((first | second) >= 0x01000000u) break;
        store_word(out_at, first);
        store_word(out_at + 3, second);
        out_at += 6;
        at += 8;
      }
      if (at + 4 <= length) {
        const std::uint32_t word = block_word(in + at);
        if (word < 0x01000000u) {
          store_word(out_at, word);
          out_at += 3;
          at += 4;
          continue;
        }
      }
    }
    if (at >= length) break;
    const std::uint8_t value = kClasses[in[at++]];
    if (value < 64) {
      pending = (pending << 6) | value;
      pending_bits += 6;
      if (pending_bits >= 8) {
        pending_bits -= 8;
        *out_at++ = static_cast<unsigned char>(pending >> pending_bits);
        pending &= (1u << pending_bits) - 1;
      }
      symbols_in_block = (symbols_in_block + 1) & 3;
    } else if (value == kSkip) {
      continue;
    } else if (value == kEnd) {
      break;
    } else {
      return std::unexpected(kBadBase64);
    }
  }
  return static_cast<std::size_t>(out_at - out_begin);
}

std::expected<DecodedChunk, std::string_view> decode_chunk(std::string_view text) {
  DecodedChunk chunk;
  const std::size_t capacity = base64_decode_capacity(text.size());
  chunk.bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  auto decoded = decode_base64_lenient(text, {chunk.bytes.get(), capacity});
  if (!decoded) return std::unexpected(decoded.error());
  chunk.size = *decoded;
  return chunk;
}

}  // namespace qf::app
