#pragma once
// Brotli decompression of the embedded assets.

#include <span>
#include <vector>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

Result<std::vector<unsigned char>> brotli_decompress(std::span<const unsigned char> compressed);

}  // namespace qf::shell::detail
