// The basic URL parser. It writes the serialisation as it goes (components arrive in the order
// the serializer writes them) and records where each component starts.

#include <cstddef>
#include <limits>

#include "code_points.hpp"
#include "host.hpp"
#include "input.hpp"
#include "percent_encode.hpp"
#include "scheme.hpp"
#include "url/url.hpp"

namespace qf::url {

using namespace detail;

class UrlBuilder {
 public:
  UrlBuilder(std::string_view input, const Url* base) : input_(input), base_(base) {
    std::size_t estimate = input.size() + 16;
    if (base != nullptr) estimate += base->href().size();
    url_.href_.reserve(estimate);
  }

  std::expected<Url, UrlError> run();

 private:
  enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
  };
  static constexpr int kEof = -1;
  static constexpr std::uint32_t kNone = Url::kNoOffset;

  // Each state handler reads the code point at pointer_; false means failure (error_ says why).
  bool scheme_start_state(int c);
  bool scheme_state(int c);
  bool no_scheme_state(int c);
  bool special_relative_or_authority_state(int c);
  bool path_or_authority_state(int c);
  bool relative_state(int c);
  bool relative_slash_state(int c);
  bool special_authority_slashes_state(int c);
  bool special_authority_ignore_slashes_state(int c);
  bool authority_state();
  bool host_state();
  bool port_state();
  bool file_state(int c);
  bool file_slash_state(int c);
  bool file_host_state();
  bool path_start_state(int c);
  bool path_state();
  bool opaque_path_state();
  bool query_state();
  bool fragment_state();

  int at(std::ptrdiff_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < input_.size()
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
               : kEof;
  }
  std::string_view remaining_from(std::ptrdiff_t i) const {
    return input_.substr(std::min(static_cast<std::size_t>(i), input_.size()));
  }
  bool remaining_starts_with(char c) const { return at(pointer_ + 1) == c; }
  bool is_slash(int c) const { return c == '/' || (special_ && c == '\\'); }
  // EOF, '/', '?', '#', and '\' for special URLs: where an authority component ends.
  bool ends_authority(int c) const { return c == kEof || c == '?' || c == '#' || is_slash(c); }
  std::size_t position() const { return static_cast<std::size_t>(pointer_); }
  bool failure(const char* message) {
    error_ = message;
    return false;
  }

  std::string& href() { return url_.href_; }
  std::uint32_t offset() const { return static_cast<std::uint32_t>(url_.href_.size()); }
  void set_scheme_info(std::string_view scheme);
  void copy_base_prefix(std::uint32_t end);
  void copy_base_offsets(std::uint32_t end);
  std::uint32_t base_path_end() const;
  std::uint32_t base_query_end() const;
  void begin_authority();
  void begin_path_start();
  void begin_path_segment();
  void begin_query();
  void begin_fragment();
  bool path_is_empty() const { return segment_start_ - 1 == url_.pathname_start_; }
  void shorten_path();
  bool append_host(std::string_view buffer);

  std::string_view input_;
  const Url* base_;
  Url url_;
  State state_ = State::kSchemeStart;
  std::ptrdiff_t pointer_ = 0;
  bool special_ = false;
  bool file_ = false;
  std::optional<std::uint16_t> default_port_;
  std::uint32_t segment_start_ = 0;  // first byte of the path segment being read
  const char* error_ = "invalid URL";
};

void UrlBuilder::set_scheme_info(std::string_view scheme) {
  const SchemeInfo info = scheme_info(scheme);
  special_ = info.special;
  file_ = info.file;
  default_port_ = info.default_port;
}

// Takes the base URL's serialisation up to `end` and every component that lies before it.
void UrlBuilder::copy_base_prefix(std::uint32_t end) {
  const Url& base = *base_;
  // The "/." that keeps a host-less path from reading as a host is not part of the path; it is
  // added again at the end if the new path needs it.
  const std::uint32_t dot_slash = base.pathname_start_ - base.host_end_;
  if (base.host_type_ == HostType::kNone && dot_slash != 0 && end >= base.pathname_start_) {
    href().assign(base.href_, 0, base.host_end_);
    href().append(base.href_, base.pathname_start_, end - base.pathname_start_);
    copy_base_offsets(end);
    url_.pathname_start_ = base.host_end_;
    if (url_.search_start_ != kNone) url_.search_start_ -= dot_slash;
    return;
  }
  href().assign(base.href_, 0, end);
  copy_base_offsets(end);
}

void UrlBuilder::copy_base_offsets(std::uint32_t end) {
  const Url& base = *base_;
  url_.scheme_end_ = base.scheme_end_;
  set_scheme_info(base.scheme());
  url_.username_end_ = std::min(base.username_end_, end);
  url_.host_start_ = std::min(base.host_start_, end);
  url_.host_end_ = std::min(base.host_end_, end);
  if (end >= base.host_end_) {
    url_.host_type_ = base.host_type_;
    url_.port_ = base.port_;
  }
  url_.pathname_start_ = std::min(base.pathname_start_, end);
  url_.opaque_path_ = base.opaque_path_ && end >= base.pathname_start_;
  url_.search_start_ = base.search_start_ < end ? base.search_start_ : kNone;
  url_.hash_start_ = kNone;
}

std::uint32_t UrlBuilder::base_path_end() const {
  const Url& base = *base_;
  if (base.search_start_ != kNone) return base.search_start_;
  if (base.hash_start_ != kNone) return base.hash_start_;
  return static_cast<std::uint32_t>(base.href_.size());
}

std::uint32_t UrlBuilder::base_query_end() const {
  const Url& base = *base_;
  return base.hash_start_ != kNone ? base.hash_start_
                                   : static_cast<std::uint32_t>(base.href_.size());
}

void UrlBuilder::begin_authority() {
  href().append("//");
  url_.username_end_ = url_.host_start_ = url_.host_end_ = offset();
}

void UrlBuilder::begin_path_start() {
  url_.pathname_start_ = offset();
  state_ = State::kPathStart;
}

void UrlBuilder::begin_path_segment() {
  href().push_back('/');
  segment_start_ = offset();
  state_ = State::kPath;
}

void UrlBuilder::begin_query() {
  url_.search_start_ = offset();
  href().push_back('?');
  state_ = State::kQuery;
}

void UrlBuilder::begin_fragment() {
  url_.hash_start_ = offset();
  href().push_back('#');
  state_ = State::kFragment;
}

void UrlBuilder::shorten_path() {
  const std::string_view path = std::string_view(href()).substr(url_.pathname_start_);
  if (path.empty()) return;
  const std::size_t last_slash = path.rfind('/');
  if (file_ && last_slash == 0 && is_normalized_windows_drive_letter(path.substr(1))) return;
  href().resize(url_.pathname_start_ + last_slash);
}

bool UrlBuilder::append_host(std::string_view buffer) {
  url_.host_start_ = offset();
  const auto host = parse_host(buffer, !special_, href());
  if (!host) return failure("invalid host");
  url_.host_type_ = *host;
  url_.host_end_ = offset();
  return true;
}

bool UrlBuilder::scheme_start_state(int c) {
  if (c != kEof && is_ascii_alpha(static_cast<char>(c))) {
    href().push_back(ascii_lower(static_cast<char>(c)));
    state_ = State::kScheme;
  } else {
    state_ = State::kNoScheme;
    --pointer_;
  }
  return true;
}

bool UrlBuilder::scheme_state(int c) {
  if (c != kEof &&
      (is_ascii_alphanumeric(static_cast<char>(c)) || c == '+' || c == '-' || c == '.')) {
    href().push_back(ascii_lower(static_cast<char>(c)));
    return true;
  }
  if (c != ':') {
    href().clear();
    state_ = State::kNoScheme;
    pointer_ = -1;
    return true;
  }
  url_.scheme_end_ = offset();
  href().push_back(':');
  set_scheme_info(url_.scheme());
  url_.username_end_ = url_.host_start_ = url_.host_end_ = offset();
  if (file_) {
    state_ = State::kFile;
  } else if (special_ && base_ != nullptr && base_->scheme() == url_.scheme()) {
    state_ = State::kSpecialRelativeOrAuthority;
  } else if (special_) {
    state_ = State::kSpecialAuthoritySlashes;
  } else if (remaining_starts_with('/')) {
    state_ = State::kPathOrAuthority;
    ++pointer_;
  } else {
    url_.pathname_start_ = offset();
    url_.opaque_path_ = true;
    state_ = State::kOpaquePath;
  }
  return true;
}

bool UrlBuilder::no_scheme_state(int c) {
  if (base_ == nullptr || (base_->opaque_path_ && c != '#')) {
    return failure("missing scheme for a URL without a usable base");
  }
  if (base_->opaque_path_ && c == '#') {
    copy_base_prefix(base_query_end());
    begin_fragment();
  } else if (base_->scheme() != "file") {
    state_ = State::kRelative;
    --pointer_;
  } else {
    state_ = State::kFile;
    --pointer_;
  }
  return true;
}

bool UrlBuilder::special_relative_or_authority_state(int c) {
  if (c == '/' && remaining_starts_with('/')) {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    ++pointer_;
  } else {
    state_ = State::kRelative;
    --pointer_;
  }
  return true;
}

bool UrlBuilder::path_or_authority_state(int c) {
  if (c == '/') {
    begin_authority();
    state_ = State::kAuthority;
  } else {
    url_.pathname_start_ = offset();
    begin_path_segment();
    --pointer_;
  }
  return true;
}

bool UrlBuilder::relative_state(int c) {
  copy_base_prefix(base_->scheme_end_ + 1);
  if (is_slash(c)) {
    state_ = State::kRelativeSlash;
    return true;
  }
  if (c == '?') {
    copy_base_prefix(base_path_end());
    begin_query();
  } else if (c == '#') {
    copy_base_prefix(base_query_end());
    begin_fragment();
  } else if (c != kEof) {
    copy_base_prefix(base_path_end());
    shorten_path();
    begin_path_segment();
    --pointer_;
  } else {
    copy_base_prefix(base_query_end());
  }
  return true;
}

bool UrlBuilder::relative_slash_state(int c) {
  if (special_ && (c == '/' || c == '\\')) {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
  } else if (c == '/') {
    begin_authority();
    state_ = State::kAuthority;
  } else {
    copy_base_prefix(base_->pathname_start_);
    url_.pathname_start_ = offset();
    begin_path_segment();
    --pointer_;
  }
  return true;
}

bool UrlBuilder::special_authority_slashes_state(int c) {
  if (c == '/' && remaining_starts_with('/')) {
    ++pointer_;
  } else {
    --pointer_;
  }
  state_ = State::kSpecialAuthorityIgnoreSlashes;
  return true;
}

bool UrlBuilder::special_authority_ignore_slashes_state(int c) {
  if (c != '/' && c != '\\') {
    begin_authority();
    state_ = State::kAuthority;
    --pointer_;
  }
  return true;
}

// Reads the whole authority at once: everything up to its last '@' is the userinfo.
bool UrlBuilder::authority_state() {
  std::size_t end = position();
  std::size_t last_at = std::string_view::npos;
  while (!ends_authority(at(static_cast<std::ptrdiff_t>(end)))) {
    if (input_[end] == '@') last_at = end;
    ++end;
  }
  std::size_t host_begin = position();
  if (last_at != std::string_view::npos) {
    const std::string_view userinfo = input_.substr(position(), last_at - position());
    const std::size_t colon = userinfo.find(':');
    append_percent_encoded(href(), userinfo.substr(0, colon), kUserinfoSet);
    url_.username_end_ = offset();
    if (colon != std::string_view::npos && colon + 1 < userinfo.size()) {
      href().push_back(':');
      append_percent_encoded(href(), userinfo.substr(colon + 1), kUserinfoSet);
    }
    if (offset() != url_.username_end_ || url_.username_end_ != url_.scheme_end_ + 3) {
      href().push_back('@');
    }
    host_begin = last_at + 1;
    if (host_begin == end) return failure("credentials without a host");
  }
  pointer_ = static_cast<std::ptrdiff_t>(host_begin) - 1;
  state_ = State::kHost;
  return true;
}

bool UrlBuilder::host_state() {
  std::size_t end = position();
  bool inside_brackets = false;
  for (;; ++end) {
    const int c = at(static_cast<std::ptrdiff_t>(end));
    if ((c == ':' && !inside_brackets) || ends_authority(c)) break;
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
  }
  const std::string_view buffer = input_.substr(position(), end - position());
  if (at(static_cast<std::ptrdiff_t>(end)) == ':') {
    if (buffer.empty()) return failure("missing host");
    if (!append_host(buffer)) return false;
    state_ = State::kPort;
    pointer_ = static_cast<std::ptrdiff_t>(end);
    return true;
  }
  if (special_ && buffer.empty()) return failure("missing host");
  if (!append_host(buffer)) return false;
  begin_path_start();
  pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
  return true;
}

bool UrlBuilder::port_state() {
  std::size_t end = position();
  std::uint32_t port = 0;
  while (at(static_cast<std::ptrdiff_t>(end)) != kEof && is_ascii_digit(input_[end])) {
    port =
        std::min<std::uint32_t>(port * 10 + static_cast<std::uint32_t>(input_[end] - '0'), 65536);
    ++end;
  }
  if (!ends_authority(at(static_cast<std::ptrdiff_t>(end)))) return failure("invalid port");
  if (end != position()) {
    if (port > 65535) return failure("port out of range");
    if (port != default_port_) {
      href().push_back(':');
      href().append(std::to_string(port));
      url_.port_ = static_cast<std::uint16_t>(port);
    }
  }
  begin_path_start();
  pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
  return true;
}

bool UrlBuilder::file_state(int c) {
  href().assign("file://");
  url_.scheme_end_ = 4;
  set_scheme_info("file");
  url_.username_end_ = url_.host_start_ = url_.host_end_ = offset();
  url_.host_type_ = HostType::kEmpty;
  if (c == '/' || c == '\\') {
    state_ = State::kFileSlash;
  } else if (base_ != nullptr && base_->scheme() == "file") {
    if (c == '?') {
      copy_base_prefix(base_path_end());
      begin_query();
    } else if (c == '#') {
      copy_base_prefix(base_query_end());
      begin_fragment();
    } else if (c != kEof) {
      copy_base_prefix(base_path_end());
      if (!starts_with_windows_drive_letter(remaining_from(pointer_))) {
        shorten_path();
      } else {
        href().resize(url_.pathname_start_);
      }
      begin_path_segment();
      --pointer_;
    } else {
      copy_base_prefix(base_query_end());
    }
  } else {
    url_.pathname_start_ = offset();
    begin_path_segment();
    --pointer_;
  }
  return true;
}

bool UrlBuilder::file_slash_state(int c) {
  if (c == '/' || c == '\\') {
    state_ = State::kFileHost;
    return true;
  }
  if (base_ != nullptr && base_->scheme() == "file") {
    copy_base_prefix(base_->host_end_);
    url_.pathname_start_ = offset();
    const std::string_view base_path =
        std::string_view(base_->href_)
            .substr(base_->pathname_start_, base_path_end() - base_->pathname_start_);
    const std::string_view first_segment =
        base_path.empty() ? base_path : base_path.substr(1, base_path.find('/', 1) - 1);
    if (!starts_with_windows_drive_letter(remaining_from(pointer_)) &&
        is_normalized_windows_drive_letter(first_segment)) {
      href().push_back('/');
      href().append(first_segment);
    }
  } else {
    url_.pathname_start_ = offset();
  }
  begin_path_segment();
  --pointer_;
  return true;
}

bool UrlBuilder::file_host_state() {
  std::size_t end = position();
  for (;; ++end) {
    const int c = at(static_cast<std::ptrdiff_t>(end));
    if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') break;
  }
  const std::string_view buffer = input_.substr(position(), end - position());
  pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
  if (is_windows_drive_letter(buffer)) {
    // The drive letter is the first path segment, not a host.
    url_.pathname_start_ = offset();
    begin_path_segment();
    href().append(buffer);
    return true;
  }
  if (!buffer.empty()) {
    if (!append_host(buffer)) return false;
    if (std::string_view(href()).substr(url_.host_start_) == "localhost") {
      href().resize(url_.host_start_);
      url_.host_end_ = url_.host_start_;
      url_.host_type_ = HostType::kEmpty;
    }
  }
  begin_path_start();
  return true;
}

bool UrlBuilder::path_start_state(int c) {
  if (special_) {
    begin_path_segment();
    if (c != '/' && c != '\\') --pointer_;
  } else if (c == '?') {
    begin_query();
  } else if (c == '#') {
    begin_fragment();
  } else if (c != kEof) {
    begin_path_segment();
    if (c != '/') --pointer_;
  }
  return true;
}

namespace {

bool is_single_dot_segment(std::string_view s) {
  return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && ascii_lower(s[2]) == 'e');
}

bool is_double_dot_segment(std::string_view s) {
  const auto dot_at = [&](std::size_t& i) {
    if (i < s.size() && s[i] == '.') {
      ++i;
      return true;
    }
    if (i + 2 < s.size() && s[i] == '%' && s[i + 1] == '2' && ascii_lower(s[i + 2]) == 'e') {
      i += 3;
      return true;
    }
    return false;
  };
  std::size_t i = 0;
  return dot_at(i) && dot_at(i) && i == s.size();
}

}  // namespace

// Reads path segments until the path ends; each segment is written percent-encoded as it is read
// and then checked for the dot-segment and drive-letter rules.
bool UrlBuilder::path_state() {
  for (;;) {
    std::size_t end = position();
    while (end < input_.size()) {
      const char next = input_[end];
      if (next == '/' || next == '?' || next == '#' || (special_ && next == '\\')) break;
      ++end;
    }
    append_percent_encoded(href(), input_.substr(position(), end - position()), kPathSet);
    pointer_ = static_cast<std::ptrdiff_t>(end);
    const int c = at(pointer_);
    const std::string_view segment = std::string_view(href()).substr(segment_start_);
    const bool slash = is_slash(c);
    if (is_double_dot_segment(segment)) {
      href().resize(segment_start_ - 1);
      shorten_path();
      if (!slash) href().push_back('/');
    } else if (is_single_dot_segment(segment)) {
      href().resize(segment_start_ - 1);
      if (!slash) href().push_back('/');
    } else if (file_ && path_is_empty() && is_windows_drive_letter(segment)) {
      href()[segment_start_ + 1] = ':';
    }
    if (slash) {
      href().push_back('/');
      segment_start_ = offset();
      ++pointer_;
      continue;
    }
    if (c == '?') begin_query();
    if (c == '#') begin_fragment();
    return true;
  }
}

bool UrlBuilder::opaque_path_state() {
  for (int c = at(pointer_); c != kEof; c = at(++pointer_)) {
    if (c == '?') {
      begin_query();
      return true;
    }
    if (c == '#') {
      begin_fragment();
      return true;
    }
    if (c == ' ') {
      const int next = at(pointer_ + 1);
      if (next == '?' || next == '#') {
        href().append("%20");
      } else {
        href().push_back(' ');
      }
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (kC0ControlSet[byte]) {
      append_percent_encoded_byte(href(), byte);
    } else {
      href().push_back(static_cast<char>(c));
    }
  }
  return true;
}

bool UrlBuilder::query_state() {
  const std::size_t end = std::min(input_.find('#', position()), input_.size());
  append_percent_encoded(href(), input_.substr(position(), end - position()),
                         special_ ? kSpecialQuerySet : kQuerySet);
  pointer_ = static_cast<std::ptrdiff_t>(end);
  if (end < input_.size()) begin_fragment();
  return true;
}

bool UrlBuilder::fragment_state() {
  append_percent_encoded(href(), remaining_from(pointer_), kFragmentSet);
  pointer_ = static_cast<std::ptrdiff_t>(input_.size());
  return true;
}

std::expected<Url, UrlError> UrlBuilder::run() {
  if (input_.size() >= std::numeric_limits<std::uint32_t>::max() / 16) {
    return std::unexpected(UrlError{"input too long"});
  }
  url_.search_start_ = kNone;
  url_.hash_start_ = kNone;
  for (;;) {
    const int c = at(pointer_);
    bool ok = true;
    switch (state_) {
      case State::kSchemeStart:
        ok = scheme_start_state(c);
        break;
      case State::kScheme:
        ok = scheme_state(c);
        break;
      case State::kNoScheme:
        ok = no_scheme_state(c);
        break;
      case State::kSpecialRelativeOrAuthority:
        ok = special_relative_or_authority_state(c);
        break;
      case State::kPathOrAuthority:
        ok = path_or_authority_state(c);
        break;
      case State::kRelative:
        ok = relative_state(c);
        break;
      case State::kRelativeSlash:
        ok = relative_slash_state(c);
        break;
      case State::kSpecialAuthoritySlashes:
        ok = special_authority_slashes_state(c);
        break;
      case State::kSpecialAuthorityIgnoreSlashes:
        ok = special_authority_ignore_slashes_state(c);
        break;
      case State::kAuthority:
        ok = authority_state();
        break;
      case State::kHost:
        ok = host_state();
        break;
      case State::kPort:
        ok = port_state();
        break;
      case State::kFile:
        ok = file_state(c);
        break;
      case State::kFileSlash:
        ok = file_slash_state(c);
        break;
      case State::kFileHost:
        ok = file_host_state();
        break;
      case State::kPathStart:
        ok = path_start_state(c);
        break;
      case State::kPath:
        ok = path_state();
        break;
      case State::kOpaquePath:
        ok = opaque_path_state();
        break;
      case State::kQuery:
        ok = query_state();
        break;
      case State::kFragment:
        ok = fragment_state();
        break;
    }
    if (!ok) return std::unexpected(UrlError{error_});
    if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
    ++pointer_;
  }
  if (url_.pathname_start_ == 0) url_.pathname_start_ = offset();
  // A path that starts with an empty segment and has no host would read back as a host: "/." keeps
  // it a path.
  const std::string_view path = std::string_view(href()).substr(url_.pathname_start_);
  if (url_.host_type_ == HostType::kNone && !url_.opaque_path_ && path.starts_with("//")) {
    href().insert(url_.pathname_start_, "/.");
    url_.pathname_start_ += 2;
    if (url_.search_start_ != kNone) url_.search_start_ += 2;
    if (url_.hash_start_ != kNone) url_.hash_start_ += 2;
  }
  if (href().size() >= std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(UrlError{"URL too long"});
  }
  return std::move(url_);
}

std::expected<Url, UrlError> parse(std::string_view input, const Url* base) {
  std::string storage;
  const std::string_view prepared = prepare_input(input, storage);
  return UrlBuilder(prepared, base).run();
}

std::expected<Url, UrlError> parse(std::string_view input, std::string_view base) {
  const auto base_url = parse(base);
  if (!base_url) return std::unexpected(base_url.error());
  return parse(input, &*base_url);
}

}  // namespace qf::url
