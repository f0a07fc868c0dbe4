#pragma once
// The application handle, page calls and the shell that runs the event loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window_shell/command.hpp"
#include "window_shell/runtime.hpp"
#include "window_shell/types.hpp"
#include "window_shell/window.hpp"

namespace qf::shell {

namespace detail {
struct AppState;
struct ResponderState;
}  // namespace detail

// The application handle. Cheap to copy; usable from any thread.
class App {
 public:
  explicit App(std::shared_ptr<detail::AppState> state) : state_(std::move(state)) {}

  // Builds a window: at once on the main thread, another thread waits for it. Fails when the
  // label is in use or the window cannot be built.
  Result<Window> create_window(const WindowDescription& description);
  [[nodiscard]] std::optional<Window> window(const std::string& label) const;
  [[nodiscard]] std::vector<Window> windows() const;

  // Runs step on the main thread (at once there, else queued and never waited for); done gets
  // its answer right after, in the same step. Window requests inside the step run at once.
  void post(std::function<Answer()> step, AnswerSink done);

  // Sends a named event with a JSON payload to every page of every window.
  Result<void> emit(const std::string& event, const Json& payload);
  // The same for a payload whose members keep the order they were added in (a fixed key order).
  Result<void> emit_ordered(const std::string& event, const nlohmann::ordered_json& payload);

  // Asks the event loop to end with the exit code; false when the loop can no longer be reached.
  bool exit(int code);

  // Valid while the shell that made this handle exists.
  Runtime& runtime();
  [[nodiscard]] const PackageInfo& package() const;
  [[nodiscard]] static bool on_main_thread();

 private:
  std::shared_ptr<detail::AppState> state_;
};

// The one-shot answer channel of a page call. Thread-safe: the answer reaches the page on the
// main thread. Only the first answer counts; a responder destroyed unanswered rejects the call.
class Responder {
 public:
  explicit Responder(std::shared_ptr<detail::ResponderState> state) : state_(std::move(state)) {}
  void resolve(Json value);
  void reject(std::string text);
  void answer(Answer answer);

 private:
  std::shared_ptr<detail::ResponderState> state_;
};

// One page call as the command handler receives it.
struct Invocation : CommandInput {
  App app;
  Responder responder;
};

// Handles page commands that are not the shell's own. Returns false when the name is not one of
// its commands (the shell then answers not found); otherwise it has answered or will answer.
using CommandHandler = std::function<bool(Invocation& call)>;
using SetupStep = std::function<Result<void>(App& app)>;

// The names of the application family that the window shell uses but does not choose.
struct ShellNames {
  std::string asset_scheme;     // the scheme of the embedded-asset origin, e.g. "morvek-app"
  std::string page_global;      // the global page API, e.g. "__MORVEK_SHELL__"
  std::string message_handler;  // the script message handler that carries page calls
  std::string event_prefix;     // the page API's hidden event entry, before a per-launch token
  std::string log_prefix;       // begins every diagnostic line of the shell, e.g. "[window-shell] "
};

struct ShellConfig {
  ShellNames names;
  PackageInfo package;
  std::vector<Asset> assets;
  std::span<const unsigned char> default_icon_rgba;  // 16 x 16 RGBA
  std::shared_ptr<const PermissionCheck> permissions;
  bool global_page_api = true;
};

class Shell {
 public:
  explicit Shell(ShellConfig config);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // The handle of this shell's application, for handlers made before the loop runs.
  [[nodiscard]] App app() const;
  void set_command_handler(CommandHandler handler);
  void set_setup(SetupStep setup);

  // Builds the event loop and the built-in commands, runs setup once when the loop starts, and
  // runs the loop until the last window closes or exit() is asked for. Then every window goes at
  // once, running tasks and jobs finish, and the exit code is returned. A failing setup writes
  // "Failed to setup app: " + text and aborts; a shell that cannot start writes "error while
  // running morvek desktop shell: " + text and aborts.
  int run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf::shell
