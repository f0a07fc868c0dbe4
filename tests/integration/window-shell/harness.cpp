/*
 * Supplies what the window tests share: a shell configuration, a command handler for the test
 * pages, and a thread that drives the shell while its loop runs. Pages send "report" commands,
 * which the handler queues by name under a mutex; the driver's body takes them out with
 * next_report, in order of arrival. The handler keeps a pointer to its Harness, so the Harness
 * must outlive the Shell that uses it.
 */
#include "harness.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "test_assets.hpp"

namespace qf::shell::testing {

bool TestPermissions::allowed(std::string_view command, std::string_view window_label,
                              std::string_view, const CallOrigin& origin) const {
  {
    std::lock_guard lock(mutex_);
    // Recorded before the decision, so origin_of also answers for refused commands. A later call
    // of the same command replaces the entry.
    origins_[std::string(command)] = origin;
  }
  return command != "forbidden" && window_label != "outsider";
}

std::optional<CallOrigin> TestPermissions::origin_of(const std::string& command) const {
  std::lock_guard lock(mutex_);
  auto it = origins_.find(command);
  if (it == origins_.end()) return std::nullopt;
  return it->second;
}

namespace {
// The arguments as received: their JSON text, or "raw" and the bytes in hex.
std::string shape_of(const Invocation& call) {
  // Bytes 0a and ff give "raw 0a ff": the high four bits pick the first digit, the low four the
  // second.
  if (!call.raw_body) return call.args.dump();
  std::string text = "raw";
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::uint8_t byte : call.args.get_binary()) {
    text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}
}  // namespace

Harness::Harness() {
  static std::atomic<int> counter{0};
  // Process id plus a running number keeps identifiers apart between test processes and between
  // harnesses in one process: the second in process 4242 gets example.test.shell4242-1.
  identifier = "example.test.shell" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

ShellConfig Harness::config() {
  ShellConfig config;
  config.names = {"morvek-app", "__MORVEK_SHELL__", "morvekShellInvoke", "__morvek_shell_event_",
                  "[window-shell] "};
  config.package = {"Test-shell", "1.2.3", "Tester", "the window shell's tests", identifier};
  config.assets = test_assets();
  config.default_icon_rgba = test_icon();
  config.permissions = permissions;
  return config;
}

CommandHandler Harness::handler(std::function<bool(Invocation&)> extra) {
  return [this, extra = std::move(extra)](Invocation& call) {
    // Asked first, so a test can replace a built-in command as well as add one.
    if (extra && extra(call)) return true;
    if (call.command == "report") {
      {
        std::lock_guard lock(mutex_);
        // A missing value is queued as null, so next_report still returns something for it.
        reports_[call.args.value("name", "")].push_back(call.args.value("value", Json()));
      }
      changed_.notify_all();
      call.responder.resolve(nullptr);
      return true;
    }
    if (call.command == "echo") {
      call.responder.resolve(call.args);
      return true;
    }
    if (call.command == "shape") {
      call.responder.resolve(shape_of(call));
      return true;
    }
    if (call.command == "fail") {
      call.responder.reject("boom: the test command failed");
      return true;
    }
    if (call.command == "silent") return true;  // the responder ends unanswered
    if (call.command == "async") {
      // Takes a copy of call, because the reference is not guaranteed to last once the handler has
      // returned.
      call.app.runtime().spawn([call]() mutable {
        call.responder.resolve(
            Json{{"from_worker", !App::on_main_thread()}, {"n", call.args["n"]}});
      });
      return true;
    }
    if (call.command == "raw") {
      call.responder.resolve(
          Json{{"raw_body", call.raw_body},
               {"size", call.args.is_binary() ? call.args.get_binary().size() : 0}});
      return true;
    }
    return false;
  };
}

std::optional<Json> Harness::next_report(const std::string& name) {
  std::unique_lock lock(mutex_);
  // Waits up to 60 s and returns at once if a report is already queued. Taking it from the front
  // uses it up, so a second wait for the same name needs a second report.
  bool got =
      changed_.wait_for(lock, std::chrono::seconds(60), [&] { return !reports_[name].empty(); });
  if (!got) return std::nullopt;
  Json value = std::move(reports_[name].front());
  reports_[name].pop_front();
  return value;
}

std::size_t Harness::waiting(const std::string& name) {
  std::lock_guard lock(mutex_);
  return reports_[name].size();
}

bool Harness::eventually(const std::function<bool()>& check) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check after the 20 s, in case the condition came true during the final sleep.
  return check();
}

Driver::~Driver() {
  if (thread_.joinable()) thread_.join();
}

void Driver::start(App app, std::function<void(App&)> body) {
  thread_ = std::thread([app, body = std::move(body)]() mutable {
    body(app);
    // Runs however the body returns, so a body that gives up early cannot leave run() waiting; the
    // 99 then shows up as a wrong exit code.
    app.exit(99);
  });
}

StderrCapture::StderrCapture() {
  char name[] = "/tmp/qf-shell-stderr.XXXXXX";
  int fd = ::mkstemp(name);
  path_ = name;
  // Text buffered earlier must go to the real stderr before descriptor 2 is pointed at the file.
  std::fflush(stderr);
  saved_ = ::dup(2);
  ::dup2(fd, 2);
  ::close(fd);
}

StderrCapture::~StderrCapture() {
  // The reverse order matters here: what is still buffered belongs in the file, so it is flushed
  // before descriptor 2 is restored.
  std::fflush(stderr);
  ::dup2(saved_, 2);
  ::close(saved_);
  ::unlink(path_.c_str());
}

std::string StderrCapture::text() {
  std::fflush(stderr);
  // Opened anew on each call, so the text is everything captured since construction, not just what
  // is new.
  std::ifstream in(path_);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

void StallingServer::answer(const std::string& html) {
  server_.release(morvek::signin::testing::http_reply(200, html, "text/html"));
}

WindowDescription describe(const std::string& label, const std::string& page,
                           const std::string& title) {
  WindowDescription description;
  description.label = label;
  description.address = EmbeddedPage{page};
  description.title = title;
  return description;
}

}  // namespace qf::shell::testing
