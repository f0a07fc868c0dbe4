/*
 * Maps each ReadingCall to its path, its label, a body that makes it succeed and the real client
 * call, so that a test can loop over kReadingCalls without knowing the calls' different result
 * types. call_error runs the call with the fake secrets and reduces its result to an optional
 * error, which the second name_of turns into text for comparison.
 */
#include "service_calls.hpp"

namespace morvek::signin::testing {

std::string_view path_of(ReadingCall call) {
  switch (call) {
    case ReadingCall::Ticket:
      return "/api/sso/ticket";
    case ReadingCall::ClientSession:
      return "/api/sso/client-session";
    case ReadingCall::Refresh:
      return "/api/auth/refresh";
  }
  // Reached only with a value outside the enum. With no default label, compilers can warn when a
  // new enumerator is not handled in these switches.
  return {};
}

std::string_view name_of(ReadingCall call) {
  switch (call) {
    case ReadingCall::Ticket:
      return "ticket";
    case ReadingCall::ClientSession:
      return "client session";
    case ReadingCall::Refresh:
      return "refresh";
  }
  return {};
}

std::string_view good_body(ReadingCall call) {
  switch (call) {
    case ReadingCall::Ticket:
      return R"({"ticket":"tkt-FAKE-answer-0123456789"})";
    case ReadingCall::ClientSession:
      return R"({"user":{"id":"user-1"},"token":"at-FAKE-answer","refreshToken":"rt-FAKE-answer"})";
    case ReadingCall::Refresh:
      return R"({"token":"at-FAKE-answer","refreshToken":"rt-FAKE-answer"})";
  }
  return {};
}

std::optional<NetError> call_error(ReadingCall call, const HttpClient& client,
                                   std::string_view origin) {
  switch (call) {
    case ReadingCall::Ticket: {
      const auto ticket = mint_sso_ticket(client, origin, kFakeAccessToken);
      // The ticket itself is dropped; only success or the kind of error is passed on.
      if (!ticket) return ticket.error();
      return std::nullopt;
    }
    case ReadingCall::ClientSession: {
      const auto session = redeem_sso_ticket(client, origin, kFakeTicket);
      if (!session) return session.error();
      return std::nullopt;
    }
    case ReadingCall::Refresh: {
      const auto tokens = refresh_auth_tokens(client, origin, kFakeRefreshToken);
      if (!tokens) return tokens.error();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string_view name_of(std::optional<NetError> outcome) {
  // An empty optional means success and must be handled before the dereference. A bare NetError
  // converts to the optional, so name_of(NetError::Unavailable) lands here too.
  if (!outcome) return "success";
  switch (*outcome) {
    case NetError::Unauthorized:
      return "Unauthorized";
    case NetError::Unavailable:
      return "Unavailable";
    case NetError::BadReply:
      return "BadReply";
  }
  return "?";
}

}  // namespace morvek::signin::testing
