#pragma once
// The blocking HTTP client behind the sign-in calls: one POST at a time per calling thread, any
// number of threads at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "curl_handles.hpp"
#include "shared_signin/net.hpp"

namespace morvek::signin {

namespace net {
struct ShareLocks;
}  // namespace net

struct ClientSettings {
  // Unset: the HTTP client's own connect timeout.
  std::optional<std::chrono::milliseconds> connect_timeout;
  // For the answer's status and headers, counted from the start of the call.
  std::chrono::milliseconds head_limit;
  // For the answer's body, counted from the end of its head.
  std::chrono::milliseconds body_limit;
  // Unset: no user-agent header.
  std::optional<std::string> user_agent;
};

// The longest body a call reads: the service's answers are a few hundred bytes, and a longer body
// is no answer of it (the call does not read it whole).
inline constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 20;

// The sign-in settings: 4 s to connect, 8 s for the head, 8 s for the body, our user agent.
[[nodiscard]] ClientSettings signin_client_settings();
// The HTTP client's defaults: 30 s limits, no connect timeout or user agent of its own.
[[nodiscard]] ClientSettings default_client_settings();

struct HeaderField {
  std::string_view name;
  std::string_view value;
};

enum class BodyReading : std::uint8_t {
  // Read the body of a 2xx answer; drop any other answer after its head.
  WhenSuccess,
  // Drop every answer after its head.
  Never,
};

// An answer whose head arrived in time.
struct HttpAnswer {
  long status = 0;
  // True when the whole body was read within the body limit, and it was no longer than
  // kMaxBodyBytes.
  bool body_complete = false;
  std::string body;
};

// The request was not built (a header value holds a control character), not sent, or its head did
// not arrive in time.
struct SendFailure {};

enum class CallSharing : std::uint8_t {
  // Name lookups and TLS sessions are kept between the calls (never cookies).
  LookupsAndTlsSessions,
  // Every call starts afresh.
  None,
};

class HttpClient {
 public:
  // Nothing when libcurl cannot be set up for these settings.
  [[nodiscard]] static std::shared_ptr<const HttpClient> create(ClientSettings settings,
                                                                CallSharing sharing);

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  [[nodiscard]] std::expected<HttpAnswer, SendFailure> post(std::string_view url,
                                                            std::span<const HeaderField> headers,
                                                            std::string_view body,
                                                            BodyReading reading) const;

 private:
  HttpClient(ClientSettings settings, std::unique_ptr<net::ShareLocks> locks,
             net::ShareHandle share);

  ClientSettings settings_;
  // Declared before the share handle, which uses them until it is gone.
  std::unique_ptr<net::ShareLocks> locks_;
  net::ShareHandle share_;
};

// Whether the value may stand in a header: no control character other than tab.
[[nodiscard]] bool is_valid_header_value(std::string_view value);

}  // namespace morvek::signin
