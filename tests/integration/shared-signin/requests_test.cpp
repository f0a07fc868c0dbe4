// What the calls put on the wire.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_client.hpp"
#include "local_http_server.hpp"
#include "service_calls.hpp"
#include "shared_signin/net.hpp"

namespace morvek::signin::testing {
namespace {

// The first three repeat what path_of returns. Logout has no ReadingCall, since logout_everywhere
// gives its caller no answer to read, so its path stands here alone.
constexpr std::string_view kTicketPath = "/api/sso/ticket";
constexpr std::string_view kSessionPath = "/api/sso/client-session";
constexpr std::string_view kRefreshPath = "/api/auth/refresh";
constexpr std::string_view kLogoutPath = "/api/auth/logout";

// Scripts a success for each path, keyed by owning strings. Logout is added by hand because
// kReadingCalls does not contain it. A test can then run any of the four calls against one script.
std::map<std::string, ScriptedReply> good_answers() {
  std::map<std::string, ScriptedReply> replies;
  for (const ReadingCall call : kReadingCalls) {
    replies[std::string(path_of(call))] = ScriptedReply{.bytes = http_reply(200, good_body(call))};
  }
  replies[std::string(kLogoutPath)] = ScriptedReply{.bytes = http_reply(200, "{}")};
  return replies;
}

// The one request the server received.
ReceivedRequest only_request(const LocalHttpServer& server) {
  const std::vector<ReceivedRequest> requests = server.requests();
  // EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void. With
  // no request, the empty ReceivedRequest below keeps front() off an empty vector, and the
  // caller's own comparisons then fail too. With two or more, this check fails and the first one
  // is returned.
  EXPECT_EQ(requests.size(), 1U);
  return requests.empty() ? ReceivedRequest{} : requests.front();
}

TEST(SigninRequests, EveryCallPostsCompactJsonWithItsHeaders) {
  struct Case {
    std::string_view path;
    // A plain function pointer is enough: the lambdas capture nothing and use only namespace
    // constants.
    void (*call)(const HttpClient&, std::string_view origin);
    std::string_view body;
    // Without a value, the header must be absent, not merely empty.
    std::optional<std::string> authorization_line;
  };
  const Case cases[] = {
      {kTicketPath,
       [](const HttpClient& client, std::string_view origin) {
         static_cast<void>(mint_sso_ticket(client, origin, kFakeAccessToken));
       },
       R"({"panel":"selvra-desktop"})", "authorization: Bearer " + std::string(kFakeAccessToken)},
      {kSessionPath,
       [](const HttpClient& client, std::string_view origin) {
         static_cast<void>(redeem_sso_ticket(client, origin, kFakeTicket));
       },
       R"({"ticket":"tkt-FAKE-SECRET-ticket-9a8b7c"})", std::nullopt},
      {kRefreshPath,
       [](const HttpClient& client, std::string_view origin) {
         static_cast<void>(refresh_auth_tokens(client, origin, kFakeRefreshToken));
       },
       R"({"refreshToken":"rt-FAKE-SECRET-refresh-4d5e6f"})", std::nullopt},
      {kLogoutPath,
       [](const HttpClient& client, std::string_view origin) {
         logout_everywhere(client, origin, kFakeRefreshToken);
       },
       R"({"everywhere":true,"refreshToken":"rt-FAKE-SECRET-refresh-4d5e6f"})", std::nullopt},
  };
  const HttpClientHandle client = signin_http_client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh server per case, so that only_request counts this call alone, while the client is
    // reused across all cases.
    const LocalHttpServer server(good_answers());
    c.call(*client, server.origin());
    const ReceivedRequest request = only_request(server);
    EXPECT_EQ(request.request_line, "POST " + std::string(c.path) + " HTTP/1.1");
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(request.header_line("content-type"), "content-type: application/json");
    // The length is that of the exact expected body in bytes: {"panel":"selvra-desktop"} is 10 +
    // 14 + 2, so the line ends in 26. The lookup uses lower case, but the returned line keeps the
    // spelling that was sent, so these checks pin the spelling of the header names as well.
    EXPECT_EQ(request.header_line("content-length"),
              "Content-Length: " + std::to_string(c.body.size()));
    EXPECT_EQ(request.header_line("user-agent"), "User-Agent: MorvekDesktop-Signin/0.1.0");
    EXPECT_EQ(request.header_line("authorization"), c.authorization_line);
    if (!c.authorization_line) {
      EXPECT_EQ(request.header_count("authorization"), 0U);
    }
    // The client has served the earlier cases by now, so this also shows that no cookie is carried
    // along from them.
    EXPECT_EQ(request.header_count("cookie"), 0U);
  }
}

TEST(SigninRequests, StringsAreEscapedAsJsonAndOtherwiseSentAsTheyAre) {
  struct Case {
    std::string_view label;
    std::string ticket;
    std::string body;
  };
  // The strings with control bytes are built with an explicit length (8 and 3), since a plain char
  // pointer would end "a\0b" after the a. Bytes below 0x20 must come out escaped, while slash, DEL
  // and valid UTF-8 pass unchanged. In the last case the one byte FF becomes the three bytes EF BF
  // BD, and the text on both sides of it stays.
  const std::vector<Case> cases = {
      {"quote and backslash", R"(tkt"FAKE\x)", R"({"ticket":"tkt\"FAKE\\x"})"},
      {"control characters", std::string("a\nb\tc\x01\x1f\r", 8),
       R"({"ticket":"a\nb\tc\u0001\u001f\r"})"},
      {"a NUL byte", std::string("a\0b", 3), R"({"ticket":"a\u0000b"})"},
      {"UTF-8, slash and DEL", "\xC3\xA9/\xE2\x82\xAC\x7F",
       "{\"ticket\":\"\xC3\xA9/\xE2\x82\xAC\x7F\"}"},
      {"blanks around", "  tkt  ", R"({"ticket":"  tkt  "})"},
      {"empty", "", R"({"ticket":""})"},
      // Not UTF-8: each broken sequence goes out as U+FFFD.
      {"a stray byte", "tkt\xFF-x", "{\"ticket\":\"tkt\xEF\xBF\xBD-x\"}"},
  };
  const HttpClientHandle client = signin_http_client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const LocalHttpServer server(good_answers());
    static_cast<void>(redeem_sso_ticket(*client, server.origin(), c.ticket));
    EXPECT_EQ(only_request(server).body, c.body);
  }
}

TEST(SigninRequests, BearerCarriesTheAccessTokenAsGiven) {
  struct Case {
    std::string_view label;
    std::string access_token;
  };
  // Nothing is trimmed: "  at-FAKE  " goes out with three spaces after Bearer and two at the end,
  // and the empty token leaves "authorization: Bearer " with its trailing space. The tab is the
  // one control character that is accepted; the next test covers the others.
  const std::vector<Case> cases = {
      {"plain", std::string(kFakeAccessToken)},
      {"empty", ""},
      {"blanks around", "  at-FAKE  "},
      {"a tab inside", "at-\tFAKE"},
      {"UTF-8", "at-\xC3\xA9-FAKE"},
  };
  const HttpClientHandle client = signin_http_client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const LocalHttpServer server(good_answers());
    EXPECT_TRUE(mint_sso_ticket(*client, server.origin(), c.access_token).has_value());
    EXPECT_EQ(only_request(server).header_line("authorization"),
              "authorization: Bearer " + c.access_token);
  }
}

TEST(SigninRequests, AccessTokenWithAControlCharacterSendsNothing) {
  std::vector<char> refused;
  // Gives 31 values, 0 to 31 without the tab; DEL makes it 32.
  for (int byte = 0; byte < 0x20; ++byte) {
    if (byte != '\t') refused.push_back(static_cast<char>(byte));
  }
  refused.push_back('\x7f');
  const HttpClientHandle client = signin_http_client();
  const LocalHttpServer server(good_answers());
  for (const char control : refused) {
    SCOPED_TRACE("byte " + std::to_string(static_cast<int>(control)));
    // Each character is tried inside the token and as its last byte, where trimming could
    // otherwise hide it. That makes 64 calls.
    for (const std::string& access_token :
         {std::string("at-FAKE") + control + "x", std::string("at-FAKE") + control}) {
      const auto ticket = mint_sso_ticket(*client, server.origin(), access_token);
      // Must be fatal: error() may be read only when there is no value.
      ASSERT_FALSE(ticket.has_value());
      EXPECT_EQ(name_of(ticket.error()), name_of(NetError::Unavailable));
    }
  }
  // Counts connections, not requests, so a client that connected and then gave up would fail here.
  // One server serves the whole loop because the expected total is zero.
  EXPECT_EQ(server.connections(), 0);
}

TEST(SigninRequests, RedirectsAreAnswersNotFollowed) {
  const HttpClientHandle client = signin_http_client();
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    // A good ticket waits at the redirect target, so a client that followed the redirect would
    // succeed and fail the check below. The list of statuses holds both those that usually turn a
    // POST into a GET (301 to 303) and those that keep the method (307, 308).
    const std::string ticket_answer = http_reply(200, R"({"ticket":"0123456789abcdef"})");
    const LocalHttpServer server({
        {std::string(kTicketPath),
         ScriptedReply{.bytes = http_reply(status, "", "text/plain", "Location: /elsewhere\r\n")}},
        {"/elsewhere", ScriptedReply{.bytes = ticket_answer}},
    });
    const auto ticket = mint_sso_ticket(*client, server.origin(), kFakeAccessToken);
    ASSERT_FALSE(ticket.has_value());
    EXPECT_EQ(name_of(ticket.error()), name_of(NetError::Unavailable));
    EXPECT_EQ(only_request(server).request_line, "POST /api/sso/ticket HTTP/1.1");
  }
}

TEST(SigninRequests, DefaultClientSendsNoUserAgent) {
  // Built from the default settings instead of signin_http_client, to show that the User-Agent
  // line checked in the first test comes from the sign-in client's own setup.
  const auto client = HttpClient::create(default_client_settings(), CallSharing::None);
  ASSERT_NE(client, nullptr);
  const LocalHttpServer server(good_answers());
  EXPECT_TRUE(mint_sso_ticket(*client, server.origin(), kFakeAccessToken).has_value());
  EXPECT_EQ(only_request(server).header_count("user-agent"), 0U);
}

TEST(SigninRequests, CallsPrintNothing) {
  const HttpClientHandle client = signin_http_client();
  const LocalHttpServer good(good_answers());
  // Ticket gets a refusal and client session a 200 whose body is not JSON, so different error
  // paths run under the capture.
  const LocalHttpServer refusing(
      {{std::string(kTicketPath), ScriptedReply{.bytes = http_reply(401, "")}},
       {std::string(kSessionPath), ScriptedReply{.bytes = http_reply(200, "<html>")}}});
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  for (const std::string& origin : {good.origin(), refusing.origin(), closed_port_origin()}) {
    for (const ReadingCall call : kReadingCalls) {
      static_cast<void>(call_error(call, *client, origin));
    }
    logout_everywhere(*client, origin, kFakeRefreshToken);
    // The trailing newline makes the token one that is refused before connecting, which adds that
    // path for each origin.
    static_cast<void>(mint_sso_ticket(*client, origin, std::string(kFakeAccessToken) + "\n"));
  }
  // Both captures end before the first check, so that gtest's own failure text reaches the real
  // streams. The checks print only a size: comparing the strings with EXPECT_EQ would copy a
  // leaked token into the log.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(out.empty()) << out.size() << " bytes on standard output";
  EXPECT_TRUE(err.empty()) << err.size() << " bytes on standard error";
}

}  // namespace
}  // namespace morvek::signin::testing
