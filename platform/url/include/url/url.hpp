#pragma once
// WHATWG URL Standard parser: reads addresses exactly as the web engine does.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qf::url {

// Why a parse failed. The standard only knows "failure"; the text says where.
struct UrlError {
  std::string message;
};

enum class HostType : std::uint8_t { kNone, kEmpty, kDomain, kIpv4, kIpv6, kOpaque };

// A parsed URL, held as its serialisation (href) plus component offsets.
// Values are immutable; copying is a string copy. Safe to share between threads.
class Url {
 public:
  // The serialisation ("href" getter).
  [[nodiscard]] const std::string& href() const { return href_; }
  // Scheme without ':' ("https"), always lower case.
  [[nodiscard]] std::string_view scheme() const;
  // URL API getters, as the standard's URL class writes them.
  [[nodiscard]] std::string protocol() const;  // "https:"
  [[nodiscard]] std::string_view username() const;
  [[nodiscard]] std::string_view password() const;
  [[nodiscard]] std::string host() const;  // hostname plus ":port" when a port is set
  [[nodiscard]] std::string_view hostname()
      const;                               // serialised host ("[::1]" for IPv6), "" without host
  [[nodiscard]] std::string port() const;  // "" when the port is null (default ports are null)
  [[nodiscard]] std::string pathname() const;
  [[nodiscard]] std::string search() const;  // "" or "?..."
  [[nodiscard]] std::string hash() const;    // "" or "#..."

  [[nodiscard]] bool has_host() const { return host_type_ != HostType::kNone; }
  [[nodiscard]] HostType host_type() const { return host_type_; }
  [[nodiscard]] std::optional<std::uint16_t> port_number() const { return port_; }
  [[nodiscard]] bool is_special() const;
  [[nodiscard]] bool has_opaque_path() const;
  // Serialised origin ("https://host:port", or "null" for an opaque origin).
  [[nodiscard]] std::string origin() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class UrlBuilder;
  std::string href_;
  static constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;
  // Offsets into href_: scheme_end_ is the ':' after the scheme; the username runs from after
  // "//" to username_end_, the password (after ':') to the '@' before host_start_; the port text
  // (after ':') runs from host_end_ to pathname_start_; search_start_ and hash_start_ are the '?'
  // and '#' or kNoOffset.
  std::uint32_t scheme_end_ = 0;
  std::uint32_t username_end_ = 0;
  std::uint32_t host_start_ = 0;
  std::uint32_t host_end_ = 0;
  std::uint32_t pathname_start_ = 0;
  std::uint32_t search_start_ = kNoOffset;
  std::uint32_t hash_start_ = kNoOffset;
  std::optional<std::uint16_t> port_;
  HostType host_type_ = HostType::kNone;
  bool opaque_path_ = false;
};

// The basic URL parser. Input is UTF-8; invalid sequences read as U+FFFD.
[[nodiscard]] std::expected<Url, UrlError> parse(std::string_view input, const Url* base = nullptr);
// Parses `base` first; a base that fails to parse fails the whole call.
[[nodiscard]] std::expected<Url, UrlError> parse(std::string_view input, std::string_view base);

// The standard's domain to ASCII (UTS 46 through ICU), with its forbidden-code-point checks.
[[nodiscard]] std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain,
                                                                   bool be_strict = false);

}  // namespace qf::url
