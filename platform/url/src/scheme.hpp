/*
 * Maps a scheme name to the flags and default port that URL code branches on.
 */
#pragma once
// Special schemes and their default ports.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qf::url::detail {

struct SchemeInfo {
  bool special = false;
  bool file = false;
  std::optional<std::uint16_t> default_port;
};

// Matching is exact and case-sensitive, so "HTTP" gets the all-false default with no port, just
// like an unknown scheme.
constexpr SchemeInfo scheme_info(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return {true, false, 80};
  if (scheme == "https" || scheme == "wss") return {true, false, 443};
  if (scheme == "ftp") return {true, false, 21};
  if (scheme == "file") return {true, true, std::nullopt};
  return {};
}

}  // namespace qf::url::detail
