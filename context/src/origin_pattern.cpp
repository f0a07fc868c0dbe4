#include "context/origin_pattern.hpp"

#include <utility>

namespace qf::context {

namespace {

constexpr std::string_view kSchemeSeparator = "://";
// Pattern syntax and URL parts that this form of pattern does not take.
constexpr std::string_view kUnsupported = "*(){}+?#@[]\\";

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_scheme(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text.front())) return false;
  for (const char c : text) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool is_port(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

}  // namespace

std::expected<OriginPattern, std::string> OriginPattern::compile(std::string_view text) {
  const auto fail = [text](std::string_view why) {
    return std::unexpected("origin pattern \"" + std::string(text) + "\": " + std::string(why));
  };

  const auto separator = text.find(kSchemeSeparator);
  if (separator == std::string_view::npos) return fail("no scheme");
  const std::string_view scheme = text.substr(0, separator);
  if (!is_scheme(scheme)) return fail("not a literal scheme");

  std::string_view rest = text.substr(separator + kSchemeSeparator.size());
  const auto path_start = rest.find('/');
  std::string_view authority = rest.substr(0, path_start);
  const std::string_view path =
      path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);

  OriginPattern pattern;
  if (authority.starts_with("*.")) {
    pattern.host_wildcard_ = true;
    authority.remove_prefix(2);
  }
  if (authority.find_first_of(kUnsupported) != std::string_view::npos ||
      path.find_first_of(kUnsupported) != std::string_view::npos ||
      path.find(':') != std::string_view::npos) {
    return fail("only a literal host, port and path are supported");
  }
  const auto colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty()) return fail("no host");
  if (colon != std::string_view::npos && !is_port(authority.substr(colon + 1))) {
    return fail("the port is not a number");
  }

  // The URL parser gives every part its canonical form: lower case, punycode, no default port.
  std::string literal(scheme);
  literal += kSchemeSeparator;
  literal += authority;
  literal += path.empty() ? std::string_view("/") : path;
  const auto parsed = url::parse(literal);
  if (!parsed) return fail(parsed.error().message);
  if (parsed->hostname().empty()) return fail("no host");

  pattern.scheme_ = std::string(parsed->scheme());
  pattern.host_ = pattern.host_wildcard_ ? "." + std::string(parsed->hostname())
                                         : std::string(parsed->hostname());
  pattern.port_ = parsed->port_number();
  if (!path.empty()) pattern.pathname_ = parsed->pathname();
  return pattern;
}

bool OriginPattern::matches(const url::Url& url) const {
  if (url.scheme() != scheme_) return false;
  const std::string_view host = url.hostname();
  if (host_wildcard_ ? !host.ends_with(host_) : host != host_) return false;
  if (url.port_number() != port_) return false;
  return !pathname_ || url.pathname() == *pathname_;
}

bool OriginPattern::matches(std::string_view url_text) const {
  const auto parsed = url::parse(url_text);
  return parsed && matches(*parsed);
}

}  // namespace qf::context
