// The four single-sign-on calls. Paths, member names and the body form are shared with the
// service host and the family's other shells.

#include <array>
#include <span>
#include <string>
#include <utility>

#include "http_client.hpp"
#include "json_reply.hpp"
#include "shared_signin/net.hpp"

namespace morvek::signin {
namespace {

constexpr std::string_view kPanel = "selvra-desktop";
// Counted in bytes: a 15-byte ticket is refused as BadReply, a 16-byte one passes.
constexpr std::size_t kMinTicketBytes = 16;
constexpr HeaderField kJsonContent{.name = "content-type", .value = "application/json"};

// Compact JSON; an object's members come out in ascending byte order of their names. Text that
// is not UTF-8 cannot be written as JSON: each broken sequence becomes U+FFFD, so the service gets
// a value that matches nothing rather than a shortened one that might.
std::string json_body(const nlohmann::json& object) {
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Joins the two as they stand. The paths used here begin with a slash, so an origin that ends in
// one would give a double slash.
std::string call_url(std::string_view origin, std::string_view path) {
  std::string url(origin);
  url += path;
  return url;
}

// Sends one POST and folds two layers of failure into NetError: a request that could not be built
// or sent, or whose head came too late, is Unavailable, while read_json_reply judges the status
// and body of an answer that did arrive.
std::expected<nlohmann::json, NetError> call_for_json(const HttpClient& client,
                                                      std::string_view origin,
                                                      std::string_view path,
                                                      const nlohmann::json& body,
                                                      std::span<const HeaderField> headers) {
  // The temporary URL and body live until post returns, which the body needs: curl is given a
  // pointer to it, not a copy. With BodyReading::Never a 2xx answer would come back without its
  // body and be judged BadReply.
  auto answer =
      client.post(call_url(origin, path), headers, json_body(body), BodyReading::WhenSuccess);
  if (!answer) return std::unexpected(NetError::Unavailable);
  return read_json_reply(std::move(*answer));
}

// The member's string, or nothing when the value is no object, lacks the member or holds another
// kind there.
const std::string* string_member(const nlohmann::json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(name);
  if (found == value.end()) return nullptr;
  // get_ptr gives null for a member of another kind instead of throwing, so a number reads like a
  // missing member. The pointer leads into value and is good only while value lives.
  return found->get_ptr<const std::string*>();
}

// Like string_member, the result points into value and must not outlive it.
const nlohmann::json* object_member(const nlohmann::json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(name);
  if (found == value.end() || !found->is_object()) return nullptr;
  return &*found;
}

}  // namespace

// The access token travels in the authorization header, not in the body. One that holds a control
// character other than tab makes post fail before anything is sent, which the caller sees as
// Unavailable.
std::expected<std::string, NetError> mint_sso_ticket(const HttpClient& client,
                                                     std::string_view origin,
                                                     std::string_view access_token) {
  std::string authorization = "Bearer ";
  authorization += access_token;
  // HeaderField only views its text, so authorization must stay alive and unchanged until the call
  // returns.
  const std::array headers{kJsonContent,
                           HeaderField{.name = "authorization", .value = authorization}};
  nlohmann::json body = nlohmann::json::object();
  body["panel"] = kPanel;
  const auto reply = call_for_json(client, origin, "/api/sso/ticket", body, headers);
  if (!reply) return std::unexpected(reply.error());
  const std::string* ticket = string_member(*reply, "ticket");
  if (ticket == nullptr || ticket->size() < kMinTicketBytes) {
    return std::unexpected(NetError::BadReply);
  }
  // Copied out, because the pointer leads into reply, which ends with this function.
  return *ticket;
}

// Sends no authorization header: the ticket in the body is the only credential. The session is
// built only once the user's id and both tokens are found, so a partly filled one is never
// returned.
std::expected<SsoSession, NetError> redeem_sso_ticket(const HttpClient& client,
                                                      std::string_view origin,
                                                      std::string_view ticket) {
  const std::array headers{kJsonContent};
  nlohmann::json body = nlohmann::json::object();
  body["ticket"] = ticket;
  const auto reply = call_for_json(client, origin, "/api/sso/client-session", body, headers);
  if (!reply) return std::unexpected(reply.error());
  const nlohmann::json* user = object_member(*reply, "user");
  if (user == nullptr) return std::unexpected(NetError::BadReply);
  const std::string* user_id = string_member(*user, "id");
  // An empty id is refused like a missing one; the two tokens below need only be strings.
  if (user_id == nullptr || user_id->empty()) return std::unexpected(NetError::BadReply);
  const std::string* token = string_member(*reply, "token");
  if (token == nullptr) return std::unexpected(NetError::BadReply);
  const std::string* refresh_token = string_member(*reply, "refreshToken");
  if (refresh_token == nullptr) return std::unexpected(NetError::BadReply);
  return SsoSession{.user_id = *user_id, .token = *token, .refresh_token = *refresh_token};
}

// The answer must bring a refresh token as well as an access token. With either one missing the
// result is BadReply, so the caller gets a whole pair or nothing.
std::expected<AuthTokens, NetError> refresh_auth_tokens(const HttpClient& client,
                                                        std::string_view origin,
                                                        std::string_view refresh_token) {
  const std::array headers{kJsonContent};
  nlohmann::json body = nlohmann::json::object();
  body["refreshToken"] = refresh_token;
  const auto reply = call_for_json(client, origin, "/api/auth/refresh", body, headers);
  if (!reply) return std::unexpected(reply.error());
  const std::string* token = string_member(*reply, "token");
  if (token == nullptr) return std::unexpected(NetError::BadReply);
  const std::string* new_refresh_token = string_member(*reply, "refreshToken");
  if (new_refresh_token == nullptr) return std::unexpected(NetError::BadReply);
  return AuthTokens{.token = *token, .refresh_token = *new_refresh_token};
}

// Blocks the calling thread until the answer's head arrives, the call fails or the head limit runs
// out (8 s with the sign-in settings). BodyReading::Never spares it the wait for a body.
void logout_everywhere(const HttpClient& client, std::string_view origin,
                       std::string_view refresh_token) {
  const std::array headers{kJsonContent};
  nlohmann::json body = nlohmann::json::object();
  body["everywhere"] = true;
  body["refreshToken"] = refresh_token;
  // Whatever happens, and whatever the answer says, signing out here goes on.
  static_cast<void>(client.post(call_url(origin, "/api/auth/logout"), headers, json_body(body),
                                BodyReading::Never));
}

}  // namespace morvek::signin
