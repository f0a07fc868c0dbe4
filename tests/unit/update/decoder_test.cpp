/*
 * Checks the base64 decoder with a table of fixed texts, with round trips through a small encoder
 * kept here, and with the capacity function against the output it has to hold. One helper folds
 * success and failure into a single string, so a row needs just one expected value. The round
 * trips grow one byte string step by step and decode its text both whole and broken by line ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "main/update_decoder.hpp"

namespace qf::app {
namespace {

// An error comes back in angle brackets, which is how rows expect "<bad base64>". The size goes
// along with the pointer, so zero bytes in the output are kept.
std::string decoded(std::string_view text) {
  auto chunk = decode_chunk(text);
  if (!chunk) return "<" + std::string(chunk.error()) + ">";
  return {reinterpret_cast<const char*>(chunk->bytes.get()), chunk->size};
}

struct DecodeCase {
  const char* what;
  std::string text;
  std::string bytes;  // or "<bad base64>"
};

class Decoder : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoder, Decodes) {
  const auto& c = GetParam();
  EXPECT_EQ(decoded(c.text), c.bytes) << c.what;
}

// In "TWF" three symbols hold 18 bits: 16 make "Ma", and the last two, 01 from F, are dropped
// though not zero. The zero byte row passes its length, 4, because a string made from the bare
// literal would end after "TW".
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoder,
    testing::Values(
        DecodeCase{"empty", "", ""}, DecodeCase{"four symbols give three bytes", "TWFu", "Man"},
        DecodeCase{"last of four replaced by =", "TWE=", "Ma"},
        DecodeCase{"double padding", "TQ==", "M"},
        DecodeCase{"= ends the text, symbols after it unread", "TWE=TWFu", "Ma"},
        DecodeCase{"= ends the text, bad bytes after it unread", "TWFu=-_!\x80", "Man"},
        DecodeCase{"= at the start", "=TWFu", ""}, DecodeCase{"one symbol gives nothing", "T", ""},
        DecodeCase{"two symbols give one byte", "TW", "M"},
        DecodeCase{"three symbols give two bytes", "TWE", "Ma"},
        DecodeCase{"trailing bits dropped unchecked", "TWF", "Ma"},
        DecodeCase{"whitespace anywhere", " T\tW\r\nF u ", "Man"},
        DecodeCase{"whitespace splitting blocks", "TWFuTW\nFuTWFuTWFu\n", "ManManManMan"},
        DecodeCase{"long plain text", "SGVsbG8sIHdvcmxkISBIZWxsbywgd29ybGQh",
                   "Hello, world! Hello, world!"},
        DecodeCase{"all values", "+/+/", "\xfb\xff\xbf"},
        DecodeCase{"url-safe minus", "TW-u", "<bad base64>"},
        DecodeCase{"url-safe underscore", "TWFuTWFu_", "<bad base64>"},
        DecodeCase{"bad byte late in a long text", "TWFuTWFuTWFuTWFu.", "<bad base64>"},
        DecodeCase{"non-ASCII", "TWF\xc3\xa9", "<bad base64>"},
        DecodeCase{"zero byte", std::string("TW\0u", 4), "<bad base64>"},
        DecodeCase{"vertical tab is not whitespace here", "TWFu\v", "<bad base64>"}));

// A plain reference encoder for round trips through both paths of the decoder.
std::string encode(std::string_view bytes) {
  static constexpr char kSymbols[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts stop bytes from 0x80 up from being sign-extended over their neighbours where char
    // is signed. "Man" gives 0x4D616E, which splits into 19, 22, 5 and 46, or "TWFu".
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16) |
                   (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                   static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kSymbols[(n >> shift) & 63]);
  }
  const auto rest = bytes.size() - i;
  if (rest > 0) {
    // One byte left gives two symbols and "==", two give three symbols and "=": "M" becomes
    // "TQ==".
    unsigned n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(kSymbols[(n >> 18) & 63]);
    out.push_back(kSymbols[(n >> 12) & 63]);
    out.push_back(rest == 2 ? kSymbols[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

TEST(DecoderRoundTrip, EveryLengthAndWhitespacePlacement) {
  std::string bytes;
  for (std::size_t length = 0; length < 200; ++length) {
    const std::string text = encode(bytes);
    ASSERT_EQ(decoded(text), bytes) << "length " << length;
    // A line break every `width` symbols moves the fast path's blocks against the symbols.
    for (std::size_t width : {1u, 3u, 7u, 76u}) {
      std::string wrapped;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && i % width == 0) wrapped += "\r\n";
        wrapped.push_back(text[i]);
      }
      ASSERT_EQ(decoded(wrapped), bytes) << "length " << length << " width " << width;
    }
    // Added at the end of the pass, so the string holds exactly `length` bytes when it is encoded.
    // The multiplier is odd, so the bytes (7, 158, 53 and so on) do not repeat within 200.
    bytes.push_back(static_cast<char>((length * 151 + 7) & 0xFF));
  }
}

TEST(DecoderCapacity, FitsTheLongestOutput) {
  for (std::size_t length = 0; length < 64; ++length) {
    const std::string text(length, '/');
    // The decoder gets exactly the promised capacity, so one that is too small for some length
    // shows up here. For 63 symbols the output is 378 / 8 = 47 bytes.
    std::string buffer(base64_decode_capacity(length), '\0');
    auto size = decode_base64_lenient(
        text, {reinterpret_cast<unsigned char*>(buffer.data()), buffer.size()});
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, length * 6 / 8);
  }
}

}  // namespace
}  // namespace qf::app
