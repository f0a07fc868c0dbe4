// The URL API's getters and the origin, read from the serialisation and its offsets.

#include "url/url.hpp"

#include <limits>

#include "scheme.hpp"

namespace qf::url {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Returns a view into s, so it must not outlive or survive a change to that string. Empty,
// reversed or out-of-range offsets, kNone included, give an empty view instead of making substr
// throw.
std::string_view slice(const std::string& s, std::uint32_t begin, std::uint32_t end) {
  if (begin >= end || end > s.size()) return {};
  return std::string_view(s).substr(begin, end - begin);
}

}  // namespace

std::string_view Url::scheme() const {
  return slice(href_, 0, scheme_end_);
}

std::string Url::protocol() const {
  std::string result(scheme());
  result.push_back(':');
  return result;
}

std::string_view Url::username() const {
  // Without a host no "://" follows the scheme, so the +3 below would land inside the path.
  if (!has_host()) return {};
  return slice(href_, scheme_end_ + 3, username_end_);
}

std::string_view Url::password() const {
  if (!has_host() || username_end_ >= host_start_ || href_[username_end_] != ':') return {};
  return slice(href_, username_end_ + 1, host_start_ - 1);
}

std::string_view Url::hostname() const {
  return slice(href_, host_start_, host_end_);
}

std::string Url::host() const {
  std::string result(hostname());
  if (port_) {
    result.push_back(':');
    result.append(port());
  }
  return result;
}

std::string Url::port() const {
  // port_ only tells whether a port is present; the digits come from href_, between the colon and
  // the path.
  if (!port_) return {};
  return std::string(slice(href_, host_end_ + 1, pathname_start_));
}

std::string Url::pathname() const {
  std::uint32_t end = static_cast<std::uint32_t>(href_.size());
  // The query comes before the fragment, so its start wins when both exist.
  if (search_start_ != kNone) {
    end = search_start_;
  } else if (hash_start_ != kNone) {
    end = hash_start_;
  }
  return std::string(slice(href_, pathname_start_, end));
}

std::string Url::search() const {
  if (search_start_ == kNone) return {};
  const auto end = hash_start_ != kNone ? hash_start_ : static_cast<std::uint32_t>(href_.size());
  if (end - search_start_ <= 1) return {};
  return std::string(slice(href_, search_start_, end));
}

std::string Url::hash() const {
  if (hash_start_ == kNone || href_.size() - hash_start_ <= 1) return {};
  return std::string(slice(href_, hash_start_, static_cast<std::uint32_t>(href_.size())));
}

bool Url::is_special() const {
  return detail::scheme_info(scheme()).special;
}

bool Url::has_opaque_path() const {
  return opaque_path_;
}

// Schemes outside the two branches, "file" included, give the text "null", not an empty string.
std::string Url::origin() const {
  const std::string_view own_scheme = scheme();
  if (own_scheme == "blob") {
    // A blob URL has the origin of the http(s) URL it was made from.
    const auto inner = parse(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (own_scheme == "ftp" || own_scheme == "http" || own_scheme == "https" || own_scheme == "ws" ||
      own_scheme == "wss") {
    std::string result(own_scheme);
    result.append("://");
    result.append(host());
    return result;
  }
  return "null";
}

}  // namespace qf::url
