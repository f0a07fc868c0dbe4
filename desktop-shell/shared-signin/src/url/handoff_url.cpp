#include "shared_signin/handoff_url.hpp"

#include "shared_signin/unicode_text.hpp"

namespace morvek::signin {

std::string safe_next_path(std::string_view url_or_path) {
  // Text that is not UTF-8 cannot hold Unicode white space to trim; it is taken as it is.
  std::string_view text = trim_white_space(url_or_path).value_or(url_or_path);
  if (const auto scheme_end = text.find("://"); scheme_end != std::string_view::npos) {
    text.remove_prefix(scheme_end + 3);
  }
  const auto start = text.find_first_of("/?#");
  if (start == std::string_view::npos) {
    return "/";
  }
  std::string path;
  if (text[start] != '/') {
    path.push_back('/');
  }
  path.append(text.substr(start));
  std::size_t leading = 0;
  while (path.size() - leading >= 2 && path[leading] == '/' && path[leading + 1] == '/') {
    ++leading;
  }
  path.erase(0, leading);
  return path;
}

std::string percent_encode_unreserved(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4U]);
      encoded.push_back(kHex[byte & 0x0FU]);
    }
  }
  return encoded;
}

std::string sso_session_url(std::string_view origin, std::string_view ticket,
                            std::string_view next_path) {
  std::string url(origin);
  url += "/api/sso/session?ticket=";
  url += percent_encode_unreserved(ticket);
  url += "&next=";
  url += percent_encode_unreserved(next_path);
  return url;
}

}  // namespace morvek::signin
