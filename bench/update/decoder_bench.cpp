// The update chunk decoder alone: decoded bytes per second for a page's 1 MiB chunk, plain and
// wrapped in lines of 76 symbols. Goal: at least 1 GB/s decoded.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "main/update_decoder.hpp"

namespace {

// Makes repeatable pseudo-random Base64 text, without padding, for at least the given number of
// bytes. Each step stands for 3 bytes and adds 4 symbols, so the size rounds up: 1,048,576 bytes
// take 349,526 steps, which give 1,398,104 symbols and decode to 1,048,578 bytes. A line width of
// 0 means no line breaks.
std::string encoded_chunk(std::size_t bytes, std::size_t line_width) {
  static constexpr char kSymbols[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::uint32_t state = 12345;
  std::string text;
  std::size_t symbols = 0;
  for (std::size_t i = 0; i < bytes; i += 3) {
    state = state * 1664525u + 1013904223u;
    for (int shift = 18; shift >= 0; shift -= 6) {
      // The break goes in before the next symbol, not after a full line, so the text never ends in
      // a newline.
      if (line_width != 0 && symbols != 0 && symbols % line_width == 0) text += '\n';
      // Shifts of 26, 20, 14 and 8 use the top 24 bits of the state; the low bits of such a
      // generator repeat after short periods.
      text.push_back(kSymbols[(state >> (shift + 8)) & 63]);
      ++symbols;
    }
  }
  return text;
}

void run(benchmark::State& state, std::size_t line_width) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const std::string text = encoded_chunk(bytes, line_width);
  // Allocated once outside the loop, so run times the decoding alone, while BM_DecodeChunk pays
  // for a buffer in each iteration.
  std::vector<unsigned char> out(qf::app::base64_decode_capacity(text.size()));
  std::size_t decoded = 0;
  for (auto _ : state) {
    auto size = qf::app::decode_base64_lenient(text, out);
    benchmark::DoNotOptimize(out.data());
    // A refused text counts as 0 bytes, so a failure shows as zero throughput.
    decoded = size.value_or(0);
  }
  // Throughput counts decoded bytes, not the longer Base64 text.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(decoded));
}

void BM_DecodePlain(benchmark::State& state) {
  run(state, 0);
}
void BM_DecodeWrapped76(benchmark::State& state) {
  run(state, 76);
}

// The command's own path: allocate the chunk buffer and decode.
void BM_DecodeChunk(benchmark::State& state) {
  const std::string text = encoded_chunk(static_cast<std::size_t>(state.range(0)), 0);
  std::size_t decoded = 0;
  for (auto _ : state) {
    auto chunk = qf::app::decode_chunk(text);
    benchmark::DoNotOptimize(chunk->bytes.get());
    decoded = chunk->size;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(decoded));
}

}  // namespace

BENCHMARK(BM_DecodePlain)->Arg(1 << 20)->Arg(4 << 10);
BENCHMARK(BM_DecodeWrapped76)->Arg(1 << 20);
BENCHMARK(BM_DecodeChunk)->Arg(1 << 20);

BENCHMARK_MAIN();
