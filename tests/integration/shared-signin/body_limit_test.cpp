// How much of an answer the client reads: the service's answers are a few hundred bytes, so a
// body longer than 1 MiB is a bad reply, and it is read no further than that.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "local_http_server.hpp"
#include "service_calls.hpp"
#include "shared_signin/net.hpp"

namespace morvek::signin::testing {
namespace {

constexpr std::size_t kLimit = std::size_t{1} << 20;
constexpr std::uint64_t k400MiB = std::uint64_t{400} << 20;

// A ticket answer of exactly `size` bytes.
std::string ticket_body(std::size_t size) {
  const std::string open = R"({"ticket":")";
  const std::string close = R"("})";
  return open + std::string(size - open.size() - close.size(), 't') + close;
}

TEST(SigninBodyLimit, OneMebibyteIsReadAndOneByteMoreIsABadReply) {
  const HttpClientHandle client = signin_http_client();
  for (const auto& [size, expected] : {std::pair{kLimit, "success"}, {kLimit + 1, "BadReply"}}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    const LocalHttpServer server(
        {{"/api/sso/ticket", ScriptedReply{.bytes = http_reply(200, ticket_body(size))}}});
    EXPECT_EQ(name_of(call_error(ReadingCall::Ticket, *client, server.origin())), expected);
  }
}

// 400 MiB that never end in a valid answer: the call gives up after the first mebibyte or so
// (what the sockets hold on the way counts too), however the length is told.
TEST(SigninBodyLimit, AHugeBodyIsReadNoFurtherThanTheLimit) {
  const std::string head_with_length =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
      "Content-Length: " +
      std::to_string(k400MiB + 11) + "\r\n\r\n" + R"({"ticket":")";
  const std::string head_until_close =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
      R"({"ticket":")";
  const HttpClientHandle client = signin_http_client();
  for (const std::string& head : {head_with_length, head_until_close}) {
    for (const ReadingCall call : kReadingCalls) {
      SCOPED_TRACE(std::string(name_of(call)) +
                   (head == head_with_length ? ", with its length" : ", until the close"));
      const LocalHttpServer server(
          {{std::string(path_of(call)), ScriptedReply{.bytes = head, .filler_bytes = k400MiB}}});
      EXPECT_EQ(name_of(call_error(call, *client, server.origin())), "BadReply");
      EXPECT_LT(server.filler_sent(), std::uint64_t{32} << 20);
    }
  }
}

}  // namespace
}  // namespace morvek::signin::testing
