// The window commands: control of the calling window, and further panel windows. Both run as
// tasks on a worker thread; every window operation is a request to the event loop, sent in order.
#include "main/window_commands.hpp"

#include <algorithm>
#include <utility>

#include "context/panel_address.hpp"
#include "main/commands.hpp"
#include "main/init_script.hpp"
#include "window_shell/args.hpp"

namespace qf::app {

namespace {

double limit(double value, double low, double high) {
  return std::min(std::max(value, low), high);
}

bool is_label_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

void answer(shell::Responder& responder, const shell::Result<void>& result) {
  if (result) {
    responder.resolve(nullptr);
  } else {
    responder.reject(result.error());
  }
}

shell::Result<void> resize_and_centre(shell::Window& window, shell::LogicalSize size) {
  // Only the size counts: leaving full screen or maximised state may fail on a normal window.
  (void)window.set_fullscreen(false);
  (void)window.unmaximize();
  auto sized = window.set_size(size);
  if (!sized) return sized;
  (void)window.center();
  return {};
}

}  // namespace

shell::LogicalSize clamp_window_size(const SizeBounds& bounds, std::optional<double> width,
                                     std::optional<double> height) {
  return {limit(width.value_or(bounds.default_width), bounds.min_width, bounds.max_width),
          limit(height.value_or(bounds.default_height), bounds.min_height, bounds.max_height)};
}

std::string filter_window_label(const std::optional<std::string>& label) {
  // Bytes of multi-byte UTF-8 sequences are never ASCII, so a byte-wise filter drops them whole.
  const std::string_view source = label ? std::string_view(*label) : kDefaultWindowLabel;
  std::string kept;
  for (char c : source) {
    if (kept.size() == kWindowLabelLimit) break;
    if (is_label_character(c)) kept += c;
  }
  if (kept.empty()) return std::string(kDefaultWindowLabel);
  return kept;
}

void morvek_window_ctl(shell::Invocation call) {
  auto op = shell::args::required_string(call, "op");
  if (!op) return call.responder.reject(op.error());
  auto width = shell::args::optional_number(call, "width");
  if (!width) return call.responder.reject(width.error());
  auto height = shell::args::optional_number(call, "height");
  if (!height) return call.responder.reject(height.error());

  shell::Window& window = call.window;
  if (*op == "size") {
    return answer(call.responder,
                  resize_and_centre(window, clamp_window_size(kWindowCtlSize, *width, *height)));
  }
  if (*op == "close") return answer(call.responder, window.close());
  if (*op == "front") {
    (void)window.show();
    return answer(call.responder, window.set_focus());
  }
  if (*op == "framed") return answer(call.responder, window.set_decorations(true));
  if (*op == "frameless") return answer(call.responder, window.set_decorations(false));
  if (*op == "maximize") return answer(call.responder, window.maximize());
  if (*op == "fullscreen") return answer(call.responder, window.set_fullscreen(true));
  call.responder.reject("morvek_window_ctl: unknown op");
}

void morvek_open_window(shell::Invocation call) {
  auto address = shell::args::required_string(call, "url");
  if (!address) return call.responder.reject(address.error());
  auto width = shell::args::optional_number(call, "width");
  if (!width) return call.responder.reject(width.error());
  auto height = shell::args::optional_number(call, "height");
  if (!height) return call.responder.reject(height.error());
  auto label = shell::args::optional_string(call, "label");
  if (!label) return call.responder.reject(label.error());
  auto title = shell::args::optional_string(call, "title");
  if (!title) return call.responder.reject(title.error());

  const auto panel = context::parsed_panel_url();
  if (!panel) return call.responder.reject("morvek_open_window: no panel address");
  const auto parsed = url::parse(*address);
  if (!parsed) return call.responder.reject("morvek_open_window: bad address");
  if (!context::is_https_on_panel_host(*parsed, *panel)) {
    return call.responder.reject("morvek_open_window: foreign host refused");
  }

  const std::string window_label = filter_window_label(*label);
  if (auto existing = call.app.window(window_label)) {
    // An open window keeps its page, size and title: it is only brought forward.
    (void)existing->show();
    (void)existing->set_focus();
    return call.responder.resolve(nullptr);
  }

  const shell::LogicalSize size = clamp_window_size(kOpenWindowSize, *width, *height);
  shell::WindowDescription description;
  description.label = window_label;
  description.address = shell::ExternalUrl{parsed->href()};
  description.title = title->has_value() ? std::move(**title) : std::string(kDefaultWindowTitle);
  description.width = size.width;
  description.height = size.height;
  description.focus = true;
  // Further windows announce the panel address, whatever address they open, and no boot language.
  description.init_scripts = {further_window_init_script(panel->href())};

  auto built = call.app.create_window(description);
  if (!built) return call.responder.reject(built.error());
  (void)built->set_focus();
  call.responder.resolve(nullptr);
}

}  // namespace qf::app
