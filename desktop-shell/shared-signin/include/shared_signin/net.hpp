#pragma once
// The single-sign-on calls to the service host, over one blocking HTTP client.

#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace morvek::signin {

enum class NetError : std::uint8_t { Unauthorized = 0, Unavailable = 1, BadReply = 2 };

struct SsoSession {
  std::string user_id;
  std::string token;
  std::string refresh_token;
};

struct AuthTokens {
  std::string token;
  std::string refresh_token;
};

// The blocking HTTP client with the sign-in settings. Safe to share between threads.
class HttpClient;
using HttpClientHandle = std::shared_ptr<const HttpClient>;

// Never fails: falls back to a client with default settings, and ends the process when not even
// that can be built.
[[nodiscard]] HttpClientHandle signin_http_client();

// `origin` is the service origin the call goes to ("https://" and the service host, no trailing
// slash), the one the caller's SigninContext carries.
[[nodiscard]] std::expected<std::string, NetError> mint_sso_ticket(const HttpClient& client,
                                                                   std::string_view origin,
                                                                   std::string_view access_token);
[[nodiscard]] std::expected<SsoSession, NetError> redeem_sso_ticket(const HttpClient& client,
                                                                    std::string_view origin,
                                                                    std::string_view ticket);
[[nodiscard]] std::expected<AuthTokens, NetError> refresh_auth_tokens(
    const HttpClient& client, std::string_view origin, std::string_view refresh_token);
void logout_everywhere(const HttpClient& client, std::string_view origin,
                       std::string_view refresh_token);

}  // namespace morvek::signin
