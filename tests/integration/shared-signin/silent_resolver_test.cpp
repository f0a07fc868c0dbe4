// Calls to the service host while name lookup stalls: a name server that takes every question and
// answers none, one or three of them in resolv.conf with the resolver's own waits (5 s a try, two
// tries a server). Every call still ends within the 4 s connect limit. Runs inside
// run-with-silent-resolver.sh's namespace, where the service host is in no hosts file.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "os/files.hpp"
#include "service_calls.hpp"
#include "shared_signin/net.hpp"

#ifndef QF_SERVICE_HOST
#error "QF_SERVICE_HOST names the service host"
#endif

namespace morvek::signin::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The 4 s connect limit, and room for a loaded machine; a stalled lookup took 10 s or more.
constexpr auto kWithinLimit = 4500ms;

// Takes every question on port 53 of every loopback address and answers none.
class SilentNameServer {
 public:
  SilentNameServer()
      : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)), stop_(::eventfd(0, EFD_CLOEXEC)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    bound_ =
        socket_.valid() && stop_.valid() &&
        ::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (bound_) thread_ = std::thread([this] { take_questions(); });
  }
  SilentNameServer(const SilentNameServer&) = delete;
  SilentNameServer& operator=(const SilentNameServer&) = delete;
  ~SilentNameServer() {
    const std::uint64_t one = 1;
    static_cast<void>(::write(stop_.get(), &one, sizeof one));
    if (thread_.joinable()) thread_.join();
  }
  [[nodiscard]] bool bound() const { return bound_; }
  [[nodiscard]] int questions() const { return questions_.load(); }

 private:
  void take_questions() {
    std::array<pollfd, 2> fds{pollfd{.fd = socket_.get(), .events = POLLIN, .revents = 0},
                              pollfd{.fd = stop_.get(), .events = POLLIN, .revents = 0}};
    std::array<char, 1500> datagram{};
    while (::poll(fds.data(), fds.size(), -1) >= 0 && fds[1].revents == 0) {
      if (::recv(socket_.get(), datagram.data(), datagram.size(), MSG_DONTWAIT) > 0) ++questions_;
    }
  }

  qf::os::UniqueFd socket_;
  qf::os::UniqueFd stop_;
  bool bound_ = false;
  std::atomic<int> questions_{0};
  std::thread thread_;
};

// Writes the namespace's resolv.conf: `count` name servers on loopback, the resolver's default
// timeout and attempts.
void use_name_servers(int count) {
  const char* path = std::getenv("QF_RESOLV_CONF");
  ASSERT_NE(path, nullptr) << "run inside run-with-silent-resolver.sh";
  std::ofstream conf(path, std::ios::trunc);
  for (int n = 1; n <= count; ++n) conf << "nameserver 127.0.0." << n << "\n";
  ASSERT_TRUE(conf.flush());
}

TEST(SigninSilentResolver, EveryCallEndsWithinTheConnectLimit) {
  const SilentNameServer server;
  ASSERT_TRUE(server.bound()) << "port 53 is taken";
  const std::string origin = "https://" QF_SERVICE_HOST;
  for (const int servers : {1, 3}) {
    SCOPED_TRACE(std::to_string(servers) + " name server(s)");
    use_name_servers(servers);
    const int questions_before = server.questions();
    // A client per round, so that no lookup of an earlier round is remembered.
    const HttpClientHandle client = signin_http_client();

    struct Outcome {
      std::string name;
      std::string result;
      Clock::duration took;
    };
    std::vector<std::future<Outcome>> outcomes;
    for (const ReadingCall call : kReadingCalls) {
      outcomes.push_back(std::async(std::launch::async, [&client, &origin, call] {
        const auto start = Clock::now();
        std::string result(name_of(call_error(call, *client, origin)));
        return Outcome{std::string(name_of(call)), std::move(result), Clock::now() - start};
      }));
    }
    outcomes.push_back(std::async(std::launch::async, [&client, &origin] {
      const auto start = Clock::now();
      logout_everywhere(*client, origin, kFakeRefreshToken);
      return Outcome{"logout", "Unavailable", Clock::now() - start};
    }));
    for (auto& pending : outcomes) {
      const Outcome outcome = pending.get();
      SCOPED_TRACE(outcome.name);
      EXPECT_EQ(outcome.result, "Unavailable");
      EXPECT_LT(outcome.took, kWithinLimit);
      std::printf("%d name server(s), %s: %lld ms\n", servers, outcome.name.c_str(),
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(outcome.took).count()));
    }
    EXPECT_GT(server.questions(), questions_before) << "the lookups never reached the name server";
  }
}

}  // namespace
}  // namespace morvek::signin::testing
