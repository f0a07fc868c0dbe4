#pragma once
// Remote origin patterns of the capability table, matched as the URL Pattern standard matches a
// pattern string "<scheme>://<host>": the scheme and host are literal, except that the host may
// start with the wildcard "*." (any run of leading characters before ".<rest>"); the port is
// exactly the pattern's (empty: the scheme's default port only); username and password are
// wildcards; the path is literal when the text has one and a wildcard otherwise; query and
// fragment are wildcards.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace qf::context {

class OriginPattern {
 public:
  // Fails on text outside the form above (other pattern syntax, credentials, query, fragment) and
  // on a host or port that the URL parser refuses.
  [[nodiscard]] static std::expected<OriginPattern, std::string> compile(std::string_view text);

  [[nodiscard]] bool matches(const url::Url& url) const;
  // Parses the text first; text that is no URL matches nothing.
  [[nodiscard]] bool matches(std::string_view url_text) const;

 private:
  OriginPattern() = default;

  std::string scheme_;
  // The canonical host, or for a wildcard host the canonical rest with its leading ".".
  std::string host_;
  bool host_wildcard_ = false;
  std::optional<std::uint16_t> port_;
  std::optional<std::string> pathname_;
};

}  // namespace qf::context
