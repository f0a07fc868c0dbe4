#pragma once
// Page commands as functions: who called, with what arguments, and how the answer comes back.

#include <memory>
#include <string>
#include <variant>

#include "window_shell/types.hpp"
#include "window_shell/window_control.hpp"

namespace qf::shell {

// Who made a page call, as its arrival found it.
struct Caller {
  std::string window_label;
  std::string webview_label;
  // The committed URL of the calling document, as the URL parser writes it.
  std::string document_url;
};

// One page call as a command reads it.
struct CommandInput {
  std::string command;
  Json args = Json::object();  // normally an object
  bool raw_body = false;       // the page sent raw bytes instead of a JSON object
  Caller caller;
  std::shared_ptr<WindowPort> window;  // the calling window
};

// Work that hands the answer over later, on whatever thread it ends.
struct Later {
  std::function<void(AnswerSink)> run;
};
// What a command gives back: its answer, or the work whose outcome is its answer.
using Outcome = std::variant<Answer, Later>;

// The answer is the outcome of one step on the window.
[[nodiscard]] Later on_window(std::shared_ptr<WindowPort> window, WindowPort::Step step);
// The same, once the window's website data has been cleared.
[[nodiscard]] Later after_clearing_data(std::shared_ptr<WindowPort> window, WindowPort::Step step);

}  // namespace qf::shell
