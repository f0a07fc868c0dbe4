#pragma once
// The application handle, page calls and the shell that runs the event loop.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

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

  // Builds a window (posted to the main loop when called elsewhere). Fails when the label is in
  // use or the window cannot be built.
  Result<Window> create_window(const WindowDescription& description);
  [[nodiscard]] std::optional<Window> window(const std::string& label) const;
  [[nodiscard]] std::vector<Window> windows() const;

  // Sends a named event with a JSON payload to every page of every window.
  Result<void> emit(const std::string& event, const Json& payload);
  // The same for a payload whose members keep the order they were added in (a fixed key order).
  Result<void> emit_ordered(const std::string& event, const nlohmann::ordered_json& payload);

  // Asks the event loop to end with the exit code; false when the loop can no longer be reached.
  bool exit(int code);

  Runtime& runtime();
  [[nodiscard]] const PackageInfo& package() const;
  [[nodiscard]] static bool on_main_thread();

  // Managed state, one value per type; manage() keeps an existing value.
  template <class T, class... Args>
  T& manage(Args&&... args) {
    auto& slot = state_slot(typeid(T));
    if (!slot) slot = std::make_shared<T>(std::forward<Args>(args)...);
    return *std::static_pointer_cast<T>(slot);
  }
  template <class T>
  T* state() {
    auto& slot = state_slot(typeid(T));
    return slot ? std::static_pointer_cast<T>(slot).get() : nullptr;
  }

  [[nodiscard]] const std::shared_ptr<detail::AppState>& raw() const { return state_; }

 private:
  std::shared_ptr<void>& state_slot(std::type_index type);
  std::shared_ptr<detail::AppState> state_;
};

// The one-shot answer channel of a page call. Thread-safe: the answer reaches the page on the
// main thread. Only the first answer counts; a responder destroyed unanswered rejects the call.
class Responder {
 public:
  explicit Responder(std::shared_ptr<detail::ResponderState> state) : state_(std::move(state)) {}
  void resolve(Json value);
  void reject(std::string text);

 private:
  std::shared_ptr<detail::ResponderState> state_;
};

// One page call as the command handler receives it.
struct Invocation {
  std::string command;
  Json args;              // normally an object
  bool raw_body = false;  // the page sent raw bytes instead of a JSON object
  Window window;          // the calling window (its one web view made the call)
  std::string webview_label;
  std::string url;  // the calling document's committed URL
  App app;
  Responder responder;
};

// Handles page commands that are not the shell's own. Returns false when the name is not one of
// its commands (the shell then answers not found); otherwise it has answered or will answer.
using CommandHandler = std::function<bool(Invocation& call)>;
using SetupStep = std::function<Result<void>(App& app)>;

struct ShellConfig {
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

  void set_command_handler(CommandHandler handler);
  void set_setup(SetupStep setup);

  // Builds the event loop and the built-in commands, runs setup once when the loop starts, and
  // runs the loop until the last window closes or exit() is asked for. Returns the exit code.
  // A failing setup writes "Failed to setup app: " + text and aborts; a shell that cannot start
  // writes "error while running morvek desktop shell: " + text and aborts.
  int run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf::shell
