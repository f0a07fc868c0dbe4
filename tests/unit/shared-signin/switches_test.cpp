// The command-line sign-in switches in-process, against gnome-keyring in a private D-Bus session
// (run by run-with-keyring.sh) and a local HTTP server playing the service host's logout.

#include "signin/switches.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scoped_env.hpp"
#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_context.hpp"
#include "shared_signin/signin_dir.hpp"
#include "signin/switch_answer.hpp"
#include "temp_dir.hpp"

namespace qf::signin {
namespace {

using morvek::signin::SigninContext;
using morvek::signin::testing::ScopedEnv;
using morvek::signin::testing::TempDir;

// Switches::answer searches the output for the start of this token, so the prefix here and the
// text there must change together or that check finds nothing to catch.
const std::string kToken = "FAKE-REFRESH-TOKEN-0123456789";
// A valid record with an old time.
const std::string kRecordText =
    R"({"v":1,"user_id":"u1","refresh_token":")" + kToken + R"(","updated_at":5})";

// The service host's logout: records what it was sent.
class LogoutServer {
 public:
  // Binds to a free port first, so that origin() is known, then serves on its own thread. It
  // returns once the server is running, so a test can send its first request straight away.
  LogoutServer() {
    server_.Post("/api/auth/logout",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   // The handler runs on the server's threads while the test reads from its own,
                   // hence the lock here and in bodies().
                   const std::lock_guard guard(mutex_);
                   bodies_.push_back(request.body);
                   response.status = 204;
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The handler and the thread both hold `this`, so the object must not be copied.
  LogoutServer(const LogoutServer&) = delete;
  LogoutServer& operator=(const LogoutServer&) = delete;
  ~LogoutServer() {
    // Stopping makes listen_after_bind return, which lets the join finish. Destroying a thread
    // that is still joinable would end the program.
    server_.stop();
    thread_.join();
  }
  [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy made under the lock, which stays valid while further requests come in.
  [[nodiscard]] std::vector<std::string> bodies() {
    const std::lock_guard guard(mutex_);
    return bodies_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> bodies_;
};

// What one switch produced, as a caller on the command line sees it.
struct Answer {
  int exit_code;
  std::string out;
  std::string err;
};

// Runs the switches with a scratch directory and a local logout server, but with the credential of
// the session's keyring. That entry outlives a single test, so it is deleted before and after each
// one.
class Switches : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = morvek::signin::make_signin_context();
    // The directory and origin are replaced before first use, so neither the user's marker nor the
    // real service host is touched.
    context_.dir = temp_.path() / "signin";
    context_.service_origin = server_.origin();
    ASSERT_TRUE(morvek::signin::delete_shared_record(context_));
  }
  // The result is dropped on purpose: a failed clean-up here does not fail the test, and the next
  // SetUp deletes again and checks it.
  void TearDown() override { static_cast<void>(morvek::signin::delete_shared_record(context_)); }

  // Answers one switch and collects its exit code and both output streams. Each use also checks
  // that the token was not printed, so tests should come through here where they can.
  Answer answer(SigninSwitch which) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = answer_signin_switch(which, context_);
    Answer result{code, ::testing::internal::GetCapturedStdout(),
                  ::testing::internal::GetCapturedStderr()};
    EXPECT_EQ(result.out.find("FAKE-REFRESH"), std::string::npos);
    EXPECT_EQ(result.err.find("FAKE-REFRESH"), std::string::npos);
    return result;
  }

  // Stores the text as it stands, without checking that it is a record, which lets tests plant
  // broken entries.
  void store(const std::string& text) {
    ASSERT_TRUE(morvek::signin::store_shared_record_text(context_, text));
  }
  void write_marker(const std::string& text) {
    // The directory does not exist until something creates it, and opening the file would fail
    // without it.
    std::filesystem::create_directories(context_.dir);
    std::ofstream(context_.dir / "signed-out-at") << text;
  }
  [[nodiscard]] std::int64_t marker() const {
    return morvek::signin::read_signed_out_at(context_.dir);
  }
  // True when the read succeeds and finds a valid record. A broken entry gives false although the
  // keyring still holds it, so tests that care about the entry itself use read_secret.
  [[nodiscard]] bool record_stored() const {
    const auto record = morvek::signin::read_shared_record(context_);
    return record && record->has_value();
  }

  TempDir temp_;
  LogoutServer server_;
  SigninContext context_;
};

TEST(FindSigninSwitch, TakesOnlyWholeArgumentsAndPrefersTheStateQuery) {
  using Args = std::vector<std::string>;
  struct Case {
    Args args;
    std::optional<SigninSwitch> found;
  };
  // Matching is exact: a value after "=", upper case, a single dash or a trailing blank makes it
  // no switch. With both switches present the state query wins in either order, so the harmless
  // one runs.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"https://app.morvek.example/x"}, std::nullopt},
      {{"--morvek-signout=1"}, std::nullopt},
      {{"--MORVEK-SIGNOUT"}, std::nullopt},
      {{"-morvek-signin-state"}, std::nullopt},
      {{"--morvek-signin-state "}, std::nullopt},
      {{"--morvek-signin-state"}, SigninSwitch::State},
      {{"https://app.morvek.example/x", "--morvek-signout"}, SigninSwitch::SignOut},
      {{"--morvek-signout", "--morvek-signin-state"}, SigninSwitch::State},
      {{"--morvek-signin-state", "--morvek-signout"}, SigninSwitch::State},
  };
  for (const auto& [args, found] : cases) {
    EXPECT_EQ(find_signin_switch(args), found) << ::testing::PrintToString(args);
  }
  // With no switch among the arguments the result tests false, unlike the exit code of an answered
  // switch.
  EXPECT_FALSE(run_signin_switches(Args{"https://app.morvek.example/x"}));
}

TEST_F(Switches, StateQueryTellsWhetherAValidRecordIsStored) {
  struct Case {
    std::optional<std::string> stored;
    std::string line;
  };
  const Case cases[] = {
      {std::nullopt, "shared sign-in: signed out\n"},
      {kRecordText, "shared sign-in: signed in\n"},
      {R"({"v":2,"user_id":"u1","refresh_token":")" + kToken + "\"}",
       "shared sign-in: signed out\n"},
      {"not json " + kToken, "shared sign-in: signed out\n"},
  };
  for (const auto& [stored, line] : cases) {
    // Each round starts without an entry, so the unset case is not answered from an earlier one.
    ASSERT_TRUE(morvek::signin::delete_shared_record(context_));
    if (stored) {
      store(*stored);
    }
    const auto result = answer(SigninSwitch::State);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, line);
    EXPECT_EQ(result.err, "");
    if (stored) {
      const auto credential = morvek::signin::open_shared_credential(context_);
      ASSERT_TRUE(credential);
      // Reads the raw entry, since the last two stored texts are not valid records and would look
      // absent through read_shared_record.
      auto text = qf::credstore::read_secret(*credential);
      ASSERT_TRUE(text && text->has_value());
      // Comparing inside EXPECT_TRUE keeps the token out of the failure message; EXPECT_EQ would
      // print both texts.
      EXPECT_TRUE(**text == *stored) << "the state query leaves the entry as it is";
    }
  }
  EXPECT_TRUE(server_.bodies().empty());
}

TEST_F(Switches, BothSwitchesRunTheStateQueryOnly) {
  store(kRecordText);
  const std::vector<std::string> args{"--morvek-signout", "--morvek-signin-state"};
  ::testing::internal::CaptureStdout();
  // This entry point takes the arguments alone and not context_, so it meets the test through the
  // keyring entry. The record still being there shows that no sign-out ran.
  const auto code = run_signin_switches(args);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "shared sign-in: signed in\n");
  EXPECT_TRUE(record_stored());
  EXPECT_TRUE(server_.bodies().empty());
}

TEST_F(Switches, SignOutWithARecordLogsOutRemovesItAndRaisesTheMarker) {
  store(kRecordText);
  // Taken before the switch runs, so a marker at or above it must have been written by this
  // sign-out.
  const auto before = morvek::signin::now_millis();
  const auto result = answer(SigninSwitch::SignOut);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(record_stored());
  const auto bodies = server_.bodies();
  ASSERT_EQ(bodies.size(), 1U);
  // The whole body is compared, so key order and spacing count. The token comes from the stored
  // record, which must therefore be read before it is deleted.
  EXPECT_TRUE(bodies[0] == R"({"everywhere":true,"refreshToken":")" + kToken + "\"}");
  EXPECT_GE(marker(), before);
}

TEST_F(Switches, SignOutWithoutAValidRecordSendsNoLogoutButRaisesTheMarker) {
  // Two ways to have no valid record: no entry at all, and an array too short to be one.
  for (const std::optional<std::string>& stored :
       {std::optional<std::string>(), std::optional<std::string>("[1,\"u1\"]")}) {
    if (stored) {
      store(*stored);
    }
    // Puts the marker back to 17 in each round, so the second cannot pass on the value the first
    // one left.
    write_marker("17\n");
    const auto before = morvek::signin::now_millis();
    const auto result = answer(SigninSwitch::SignOut);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "shared sign-in: signed out (no record)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_GE(marker(), before);
    const auto credential = morvek::signin::open_shared_credential(context_);
    ASSERT_TRUE(credential);
    const auto text = qf::credstore::read_secret(*credential);
    // Two layers: the outer one says the read worked, the inner one whether an entry exists.
    // Checking the first keeps a failed read from passing as a deleted entry.
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->has_value()) << "the entry is deleted whatever it held";
  }
  EXPECT_TRUE(server_.bodies().empty());
}

TEST_F(Switches, SignOutSucceedsWhenTheServiceHostCannotBeReached) {
  store(kRecordText);
  // The test's server is not on port 1, so the logout cannot reach it. The local sign-out must
  // still remove the record, raise the marker and exit with 0.
  context_.service_origin = "http://127.0.0.1:1";
  const auto before = morvek::signin::now_millis();
  const auto result = answer(SigninSwitch::SignOut);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "shared sign-in: signed out (record removed)\n");
  EXPECT_FALSE(record_stored());
  EXPECT_GE(marker(), before);
}

TEST_F(Switches, TheMarkerAlwaysGrows) {
  // One day ahead, 86,400,000 ms, as a clock that was later set back could leave it. Writing the
  // current time would lower the marker, so sign-out writes the old value plus one instead.
  const auto ahead = morvek::signin::now_millis() + 86'400'000;
  write_marker(std::to_string(ahead) + "\n");
  EXPECT_EQ(answer(SigninSwitch::SignOut).exit_code, 0);
  EXPECT_EQ(marker(), ahead + 1);
  // Reads the file directly, because marker() trims white space and would not notice a missing
  // line break.
  std::ifstream in(context_.dir / "signed-out-at");
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text, std::to_string(ahead + 1) + "\n");
}

TEST_F(Switches, SignOutIsBusyWhileAnotherHolderKeepsTheLock) {
  store(kRecordText);
  // Also creates the directory that the lock file below needs.
  write_marker("17\n");
  {
    // A lock file counts as held while it is fresh, whoever made it; no process has to keep it
    // open. O_EXCL makes sure this test created it.
    const int fd =
        ::open((context_.dir / "device.lock").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const auto result = answer(SigninSwitch::SignOut);
  // Failure gives exit code 2 and a line on standard error alone. Record, marker and server are
  // all untouched, so the lock has to be taken before the first of those steps.
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "shared sign-in: sign-out failed (busy)\n");
  EXPECT_TRUE(record_stored());
  EXPECT_EQ(marker(), 17);
  EXPECT_TRUE(server_.bodies().empty());
}

TEST_F(Switches, TheSharedSigninSwitchChangesNothing) {
  ScopedEnv env;
  // With this value shared_signin_enabled() is false, yet both switches must work as usual, so a
  // user who turned sharing off can still sign out.
  env.set("MORVEK_SHARED_SIGNIN", "0");
  store(kRecordText);
  EXPECT_EQ(answer(SigninSwitch::State).out, "shared sign-in: signed in\n");
  const auto result = answer(SigninSwitch::SignOut);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(server_.bodies().size(), 1U);
  EXPECT_EQ(answer(SigninSwitch::State).out, "shared sign-in: signed out\n");
}

// Run on a bus with no Secret Service.
TEST(NoService, StateIsSignedOutAndSignOutFailsWithNoVault) {
  const TempDir temp;
  LogoutServer server;
  SigninContext context = morvek::signin::make_signin_context();
  context.dir = temp.path() / "signin";
  context.service_origin = server.origin();
  std::filesystem::create_directories(context.dir);
  std::ofstream(context.dir / "signed-out-at") << "17\n";

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Both switches run under one capture. Standard output then holds the state line alone and
  // standard error the sign-out line alone, which shows that neither wrote to the other stream.
  const int state = answer_signin_switch(SigninSwitch::State, context);
  const int sign_out = answer_signin_switch(SigninSwitch::SignOut, context);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Without a vault the state query still answers, as signed out with 0, whereas sign-out must
  // report failure because it cannot tell that the record is gone.
  EXPECT_EQ(state, 0);
  EXPECT_EQ(sign_out, 2);
  EXPECT_EQ(out, "shared sign-in: signed out\n");
  EXPECT_EQ(err, "shared sign-in: sign-out failed (no-vault)\n");
  // The marker keeps its 17: a sign-out that fails at the vault must not announce itself to the
  // other programs.
  EXPECT_EQ(morvek::signin::read_signed_out_at(context.dir), 17);
  EXPECT_FALSE(std::filesystem::exists(context.dir / "device.lock")) << "the lock is released";
  EXPECT_TRUE(server.bodies().empty());
}

}  // namespace
}  // namespace qf::signin
