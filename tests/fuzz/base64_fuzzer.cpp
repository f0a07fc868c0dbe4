// libFuzzer target: the update chunk decoder gives what a plain byte-at-a-time reading of its
// rules gives, and never writes past the room it asks for.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "main/update_decoder.hpp"

namespace {

// The rules, one byte at a time: tab, LF, CR and space skipped, the first "=" ends the text, bits
// that do not fill a byte dropped, any other byte outside the standard alphabet fails.
std::optional<std::string> reference_decode(std::string_view text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "base64 decoder: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto expected = reference_decode(text);

  // Exactly the room asked for, on the heap, so that AddressSanitizer sees a write past it.
  const std::size_t room = qf::app::base64_decode_capacity(text.size());
  const auto out = std::make_unique<unsigned char[]>(room);
  const auto decoded = qf::app::decode_base64_lenient(text, {out.get(), room});
  if (decoded.has_value() != expected.has_value()) {
    broken(expected ? "valid text refused" : "invalid text accepted");
  }
  if (decoded && (*decoded != expected->size() ||
                  std::memcmp(out.get(), expected->data(), expected->size()) != 0)) {
    broken("decoded bytes differ from the rules' reading");
  }

  const auto chunk = qf::app::decode_chunk(text);
  if (chunk.has_value() != expected.has_value()) broken("the chunk decoder disagrees");
  if (chunk && (chunk->size != expected->size() ||
                std::memcmp(chunk->bytes.get(), expected->data(), expected->size()) != 0)) {
    broken("the chunk's bytes differ from the rules' reading");
  }
  return 0;
}
