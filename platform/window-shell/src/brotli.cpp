/*
 * Decompresses one complete Brotli stream held in memory, passing the output through a fixed
 * buffer into a growing vector, and reports truncated or corrupt input as an error text.
 */
#include "brotli.hpp"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <memory>

namespace qf::shell::detail {

Result<std::vector<unsigned char>> brotli_decompress(std::span<const unsigned char> compressed) {
  struct Free {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
  };
  std::unique_ptr<BrotliDecoderState, Free> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::unexpected(std::string("cannot start the Brotli decoder"));

  std::vector<unsigned char> out;
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  std::array<std::uint8_t, 16384> buffer{};
  while (true) {
    // The buffer is reused from its start on every turn: 40000 bytes of output pass through as
    // 16384, 16384 and 7232.
    std::uint8_t* next_out = buffer.data();
    std::size_t available_out = buffer.size();
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Must come before the result checks, because the turn that reports success can also carry the
    // last bytes.
    out.insert(out.end(), buffer.data(), next_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole input was offered at the start, so a request for more means the stream ends early.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      return std::unexpected(std::string("the compressed asset is cut short"));
    }
    return std::unexpected(std::string("the compressed asset is damaged: ") +
                           BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
  }
}

}  // namespace qf::shell::detail
