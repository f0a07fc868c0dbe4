#pragma once
// A shell with the test assets, a recording permission check and a `report` command through
// which test pages hand their findings to the test.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "local_http_server.hpp"
#include "window_shell/app.hpp"

namespace qf::shell::testing {

// Refuses the command "forbidden" and every call from the window "outsider"; records the origin
// of each call by command.
class TestPermissions : public PermissionCheck {
 public:
  bool allowed(std::string_view command, std::string_view window_label, std::string_view,
               const CallOrigin& origin) const override;
  std::optional<CallOrigin> origin_of(const std::string& command) const;

 private:
  mutable std::mutex mutex_;
  mutable std::map<std::string, CallOrigin> origins_;
};

class Harness {
 public:
  Harness();

  ShellConfig config();
  // Test commands: report, echo, shape, fail, silent, async, raw; extra handles the rest first.
  CommandHandler handler(std::function<bool(Invocation&)> extra = {});

  // The next report of that name; nullopt when none came within a minute (the test then fails).
  std::optional<Json> next_report(const std::string& name);
  // How many reports of that name wait unread.
  std::size_t waiting(const std::string& name);
  // Waits until check holds, polling; false when it did not within 20 s.
  static bool eventually(const std::function<bool()>& check);

  std::shared_ptr<TestPermissions> permissions = std::make_shared<TestPermissions>();
  std::string identifier;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::deque<Json>> reports_;
};

// Runs body on a thread of its own once setup has given it the app; ends the loop with the exit
// code 99 if the body returns without ending it.
class Driver {
 public:
  ~Driver();
  void start(App app, std::function<void(App&)> body);

 private:
  std::thread thread_;
};

// Captures what the process writes to standard error while it lives.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  std::string text();

 private:
  int saved_ = -1;
  std::string path_;
};

// The tests' HTTP server on 127.0.0.1, holding every answer until the test gives it.
class StallingServer {
 public:
  [[nodiscard]] int port() const { return server_.port(); }
  bool wait_for_request() { return server_.wait_for_requests(1); }
  void answer(const std::string& html);

 private:
  morvek::signin::testing::LocalHttpServer server_{
      {}, morvek::signin::testing::ScriptedReply{.held = true}};
};

// A window on an embedded page; tests change the other fields as they need.
WindowDescription describe(const std::string& label, const std::string& page,
                           const std::string& title = "");

using morvek::signin::testing::closed_port;

}  // namespace qf::shell::testing
