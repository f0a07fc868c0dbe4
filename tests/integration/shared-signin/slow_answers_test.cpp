// Answers that come late, stall, or are left unread. The cases wait for the client's limits, so
// they run side by side on one shared client; the only bound on time is a sanity bound.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "local_http_server.hpp"
#include "service_calls.hpp"
#include "shared_signin/net.hpp"

namespace morvek::signin::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far beyond any limit of the client, far below the test's own timeout.
constexpr auto kSanityBound = 25s;
// Well below the 8 s body limit: an answer dropped unread returns sooner than this.
constexpr auto kUnreadBound = 6s;

const std::string kTicketPath = "/api/sso/ticket";
const std::string kLogoutPath = "/api/auth/logout";

// A head that promises a body of which only the start ever comes.
std::string stalling_answer(int status) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n{\"ticket\":\"01";
}

// The rest of stalling_answer's body, making it a good ticket answer of 64 bytes.
std::string late_rest_of_answer() {
  const std::string start = R"({"ticket":"01)";
  return std::string(64 - start.size() - 2, '2') + R"("})";
}

struct Case {
  std::string label;
  std::map<std::string, ScriptedReply> replies;
  // Runs the call against the origin; gives the outcome's name.
  std::function<std::string(const HttpClient&, const std::string& origin)> call;
  std::string expected;
  Clock::duration bound = kSanityBound;
};

std::string ticket_outcome(const HttpClient& client, const std::string& origin) {
  return std::string(name_of(call_error(ReadingCall::Ticket, client, origin)));
}

std::string logout_returns(const HttpClient& client, const std::string& origin) {
  logout_everywhere(client, origin, kFakeRefreshToken);
  return "returned";
}

TEST(SigninSlowAnswers, LimitsAndUnreadBodies) {
  std::vector<Case> cases;
  cases.push_back({"a head that never comes",
                   {{kTicketPath, ScriptedReply{.hold_open = true}}},
                   ticket_outcome,
                   "Unavailable"});
  cases.push_back({"a body that stalls after the head",
                   {{kTicketPath, ScriptedReply{.bytes = stalling_answer(200), .hold_open = true}}},
                   ticket_outcome,
                   "BadReply"});
  cases.push_back(
      {"a head after 5 s is in time",
       {{kTicketPath,
         ScriptedReply{.delay = 5s, .bytes = http_reply(200, good_body(ReadingCall::Ticket))}}},
       ticket_outcome,
       "success"});
  // Later than the limits, though they come: a client that waits longer takes them.
  cases.push_back(
      {"a head after 9 s is too late",
       {{kTicketPath,
         ScriptedReply{.delay = 9s, .bytes = http_reply(200, good_body(ReadingCall::Ticket))}}},
       ticket_outcome,
       "Unavailable"});
  cases.push_back({"a body that ends 9 s after its head is too late",
                   {{kTicketPath, ScriptedReply{.bytes = stalling_answer(200),
                                                .later_delay = 9s,
                                                .later_bytes = late_rest_of_answer()}}},
                   ticket_outcome,
                   "BadReply"});
  cases.push_back({"401 with a stalling body, left unread",
                   {{kTicketPath, ScriptedReply{.bytes = stalling_answer(401), .hold_open = true}}},
                   ticket_outcome,
                   "Unauthorized",
                   kUnreadBound});
  cases.push_back({"503 with a stalling body, left unread",
                   {{kTicketPath, ScriptedReply{.bytes = stalling_answer(503), .hold_open = true}}},
                   ticket_outcome,
                   "Unavailable",
                   kUnreadBound});
  cases.push_back({"logout: a 200 with a stalling body, left unread",
                   {{kLogoutPath, ScriptedReply{.bytes = stalling_answer(200), .hold_open = true}}},
                   logout_returns,
                   "returned",
                   kUnreadBound});
  cases.push_back({"logout: a head that never comes",
                   {{kLogoutPath, ScriptedReply{.hold_open = true}}},
                   logout_returns,
                   "returned"});

  // One client for all: the calls share it from several threads at once.
  const HttpClientHandle client = signin_http_client();
  std::vector<std::unique_ptr<LocalHttpServer>> servers;
  std::vector<std::future<std::pair<std::string, Clock::duration>>> outcomes;
  for (const Case& c : cases) {
    servers.push_back(std::make_unique<LocalHttpServer>(c.replies));
    outcomes.push_back(
        std::async(std::launch::async, [&c, &client, origin = servers.back()->origin()] {
          const Clock::time_point start = Clock::now();
          std::string outcome = c.call(*client, origin);
          return std::pair{std::move(outcome), Clock::now() - start};
        }));
  }
  // Plus a logout to a port where nothing listens, with the slow ones under way.
  logout_everywhere(*client, closed_port_origin(), kFakeRefreshToken);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    const auto [outcome, took] = outcomes[i].get();
    EXPECT_EQ(outcome, cases[i].expected);
    EXPECT_LT(took, cases[i].bound);
    EXPECT_EQ(servers[i]->requests().size(), 1U);
  }
}

}  // namespace
}  // namespace morvek::signin::testing
