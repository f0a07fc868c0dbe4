// How the calls classify the service's answers.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "local_http_server.hpp"
#include "service_calls.hpp"
#include "shared_signin/net.hpp"

namespace morvek::signin::testing {
namespace {

// Runs the sign-in calls against a scripted local server and checks how each answer is classified.
// The general tables go through call_error for the calls in kReadingCalls; the member tables use
// mint_sso_ticket, redeem_sso_ticket and refresh_auth_tokens directly, to compare the values read
// as well. Together they fix an order: a failed connection or a refusing status settles the result
// first, and a faulty body becomes BadReply only under a success status. Within a test the cases
// share one client, while each scripted answer gets a server of its own.
constexpr std::optional<NetError> kSuccess = std::nullopt;

// One server that answers the call's path with these bytes.
LocalHttpServer server_for(ReadingCall call, std::string bytes) {
  // Returned as a temporary, so the server is built directly in the caller's variable and is
  // neither copied nor moved.
  return LocalHttpServer({{std::string(path_of(call)), ScriptedReply{.bytes = std::move(bytes)}}});
}

// Crosses each status with each reading call, so a call that sorted statuses in its own way would
// show up.
TEST(SigninReplies, StatusDecidesBeforeTheBody) {
  struct Case {
    int status;
    std::optional<NetError> expected;
  };
  // Of the client errors only 401 and 403 speak about the credentials. 400, 404 and 429 are
  // grouped with the 5xx answers as Unavailable, so they must not be taken for a rejected token.
  const Case cases[] = {
      {200, kSuccess},
      {201, kSuccess},
      {401, NetError::Unauthorized},
      {403, NetError::Unauthorized},
      {400, NetError::Unavailable},
      {404, NetError::Unavailable},
      {429, NetError::Unavailable},
      {500, NetError::Unavailable},
      {503, NetError::Unavailable},
  };
  const HttpClientHandle client = signin_http_client();
  for (const ReadingCall call : kReadingCalls) {
    for (const Case& c : cases) {
      // The checks sit on the same line for each case, so the trace is what tells which call and
      // status failed.
      SCOPED_TRACE(std::string(name_of(call)) + " answered " + std::to_string(c.status));
      // Every answer carries a body the call would accept: only the status may decide.
      const LocalHttpServer server = server_for(call, http_reply(c.status, good_body(call)));
      // Both sides are compared by name, which makes a failure readable; an empty optional is
      // named as success.
      EXPECT_EQ(name_of(call_error(call, *client, server.origin())), name_of(c.expected));
    }
  }
}

// These answers either have a success status or, in the last case, break off after one, so the
// status check passes and the body decides.
TEST(SigninReplies, SuccessBodiesThatAreNotOneJsonObjectAreBadReplies) {
  struct Case {
    std::string_view label;
    std::string bytes;
  };
  // The 204 counts as success by its status but has no body to parse, so it ends as BadReply.
  // "null", the array and the string are valid JSON of the wrong kind. The last case announces 40
  // bytes, sends the 10 of {"ticket": and closes; although the transfer itself is cut off, the
  // result is BadReply and not Unavailable.
  const std::vector<Case> cases = {
      {"200 with an empty body", http_reply(200, "")},
      {"204", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"},
      {"null", http_reply(200, "null")},
      {"an array", http_reply(200, "[]")},
      {"a string", http_reply(200, R"("tkt-FAKE-answer-0123456789")")},
      {"an HTML page", http_reply(200, "<!doctype html><html><body>Hi</body></html>", "text/html")},
      {"plain text", http_reply(200, "not json", "text/plain")},
      {"two values", http_reply(200, "{} {}")},
      {"text after the value", http_reply(200, "{}x")},
      {"a cut-off object", http_reply(200, R"({"ticket":)")},
      {"a byte order mark", http_reply(200, "\xEF\xBB\xBF{}")},
      {"invalid UTF-8 in a string", http_reply(200, "{\"x\":\"\xFF\"}")},
      {"a body shorter than announced",
       "HTTP/1.1 200 OK\r\nContent-Length: 40\r\nConnection: close\r\n\r\n{\"ticket\":"},
  };
  const HttpClientHandle client = signin_http_client();
  for (const ReadingCall call : kReadingCalls) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name_of(call)) + ": " + std::string(c.label));
      const LocalHttpServer server = server_for(call, c.bytes);
      EXPECT_EQ(name_of(call_error(call, *client, server.origin())), name_of(NetError::BadReply));
    }
  }
}

// A ticket must be a JSON string of at least 16 bytes under exactly the name "ticket"; its content
// is handed on unchanged.
TEST(SigninReplies, TicketMembers) {
  struct Case {
    std::string_view body;
    std::optional<std::string> ticket;  // nothing: BadReply
  };
  const Case cases[] = {
      {R"({"ticket":"0123456789abcdef"})", "0123456789abcdef"},
      {R"({"ticket":"0123456789abcde"})", std::nullopt},
      // Sixteen bytes in eight characters.
      {"{\"ticket\":\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\"}",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      {R"({"ticket":1234567890123456789})", std::nullopt},
      {R"({"ticket":null})", std::nullopt},
      {R"({"ticket":["0123456789abcdef"]})", std::nullopt},
      {R"({"Ticket":"0123456789abcdef"})", std::nullopt},
      {R"({})", std::nullopt},
      {" \r\n\t{\"ticket\":\"  spaced ticket value  \"}\n ", "  spaced ticket value  "},
      {R"({"ticket":"line\nbreak-\u00e9-ticket","expires":3600,"next":{"a":[1]}})",
       "line\nbreak-\xC3\xA9-ticket"},
  };
  const HttpClientHandle client = signin_http_client();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body));
    const LocalHttpServer server = server_for(ReadingCall::Ticket, http_reply(200, c.body));
    const auto ticket = mint_sso_ticket(*client, server.origin(), kFakeAccessToken);
    if (c.ticket) {
      // Guards the dereference below. Being an ASSERT, it ends the whole test, so the cases after
      // a failing one do not run.
      ASSERT_TRUE(ticket.has_value()) << name_of(ticket.error());
      EXPECT_EQ(*ticket, *c.ticket);
    } else {
      ASSERT_FALSE(ticket.has_value());
      EXPECT_EQ(name_of(ticket.error()), name_of(NetError::BadReply));
    }
  }
}

// The user id has to be a string that is not empty, nested under "user". The two tokens have to be
// present as strings.
TEST(SigninReplies, ClientSessionMembers) {
  struct Case {
    std::string_view body;
    std::optional<SsoSession> session;  // nothing: BadReply
  };
  // The second row shows what is let through: an empty "token" and values with spaces around them,
  // which are not trimmed. The rows after it each spoil one member: an id that is empty, a number
  // or absent, a user that is no object, an id under another name, or a token that is missing,
  // null, a number or spelled "refresh_token".
  const Case cases[] = {
      {R"({"user":{"id":"user-1","name":"A"},"token":"at-x","refreshToken":"rt-y","z":0})",
       SsoSession{.user_id = "user-1", .token = "at-x", .refresh_token = "rt-y"}},
      {R"({"user":{"id":" u "},"token":"","refreshToken":" rt "})",
       SsoSession{.user_id = " u ", .token = "", .refresh_token = " rt "}},
      {R"({"user":{"id":""},"token":"at-x","refreshToken":"rt-y"})", std::nullopt},
      {R"({"user":{"id":7},"token":"at-x","refreshToken":"rt-y"})", std::nullopt},
      {R"({"user":{},"token":"at-x","refreshToken":"rt-y"})", std::nullopt},
      {R"({"user":"user-1","token":"at-x","refreshToken":"rt-y"})", std::nullopt},
      {R"({"userId":"user-1","token":"at-x","refreshToken":"rt-y"})", std::nullopt},
      {R"({"user":{"id":"user-1"},"refreshToken":"rt-y"})", std::nullopt},
      {R"({"user":{"id":"user-1"},"token":null,"refreshToken":"rt-y"})", std::nullopt},
      {R"({"user":{"id":"user-1"},"token":"at-x"})", std::nullopt},
      {R"({"user":{"id":"user-1"},"token":"at-x","refreshToken":5})", std::nullopt},
      {R"({"user":{"id":"user-1"},"token":"at-x","refresh_token":"rt-y"})", std::nullopt},
  };
  const HttpClientHandle client = signin_http_client();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body));
    const LocalHttpServer server = server_for(ReadingCall::ClientSession, http_reply(200, c.body));
    const auto session = redeem_sso_ticket(*client, server.origin(), kFakeTicket);
    if (c.session) {
      ASSERT_TRUE(session.has_value()) << name_of(session.error());
      // Compared member by member, so a failure names the one that differs, for instance when the
      // two tokens are swapped.
      EXPECT_EQ(session->user_id, c.session->user_id);
      EXPECT_EQ(session->token, c.session->token);
      EXPECT_EQ(session->refresh_token, c.session->refresh_token);
    } else {
      ASSERT_FALSE(session.has_value());
      EXPECT_EQ(name_of(session.error()), name_of(NetError::BadReply));
    }
  }
}

// Both tokens must be present as strings, but unlike a ticket they have no least length, and
// unlike a user id they may be empty.
TEST(SigninReplies, RefreshMembers) {
  struct Case {
    std::string_view body;
    std::optional<AuthTokens> tokens;  // nothing: BadReply
  };
  // The first row carries a "user" member, which is ignored. The last wraps a good object in an
  // array and is refused, since the object must be the outermost value.
  const Case cases[] = {
      {R"({"token":"at-new","refreshToken":"rt-new","user":{"id":"u"}})",
       AuthTokens{.token = "at-new", .refresh_token = "rt-new"}},
      {R"({"token":"","refreshToken":""})", AuthTokens{.token = "", .refresh_token = ""}},
      {R"({"refreshToken":"rt-new"})", std::nullopt},
      {R"({"token":"at-new"})", std::nullopt},
      {R"({"token":1,"refreshToken":"rt-new"})", std::nullopt},
      {R"({"token":"at-new","refreshToken":false})", std::nullopt},
      {R"([{"token":"at-new","refreshToken":"rt-new"}])", std::nullopt},
  };
  const HttpClientHandle client = signin_http_client();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body));
    const LocalHttpServer server = server_for(ReadingCall::Refresh, http_reply(200, c.body));
    const auto tokens = refresh_auth_tokens(*client, server.origin(), kFakeRefreshToken);
    if (c.tokens) {
      ASSERT_TRUE(tokens.has_value()) << name_of(tokens.error());
      EXPECT_EQ(tokens->token, c.tokens->token);
      EXPECT_EQ(tokens->refresh_token, c.tokens->refresh_token);
    } else {
      ASSERT_FALSE(tokens.has_value());
      EXPECT_EQ(name_of(tokens.error()), name_of(NetError::BadReply));
    }
  }
}

// A good ticket labelled text/html is accepted. The HTML page in the table of bad bodies therefore
// fails for its content, not for its type.
TEST(SigninReplies, ContentTypeIsNotLookedAt) {
  const HttpClientHandle client = signin_http_client();
  const LocalHttpServer server = server_for(
      ReadingCall::Ticket, http_reply(200, R"({"ticket":"0123456789abcdef"})", "text/html"));
  EXPECT_TRUE(mint_sso_ticket(*client, server.origin(), kFakeAccessToken).has_value());
}

// With no answer there is no status to judge, and the result is the same Unavailable that a 5xx
// gives. BadReply would be wrong here, as it stands for an answer that came but could not be used.
TEST(SigninReplies, NothingListeningIsUnavailable) {
  const HttpClientHandle client = signin_http_client();
  const std::string origin = closed_port_origin();
  for (const ReadingCall call : kReadingCalls) {
    SCOPED_TRACE(name_of(call));
    EXPECT_EQ(name_of(call_error(call, *client, origin)), name_of(NetError::Unavailable));
  }
}

}  // namespace
}  // namespace morvek::signin::testing
