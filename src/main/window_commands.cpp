// The window commands: control of the calling window, and further panel windows. Both run as
// tasks on a worker thread; each ends with one step on the main thread that does the command's
// window operations in order and gives its answer.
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

// Every op is one step on the calling window; the step's result is the answer.
shell::WindowPort::Step window_ctl_step(const std::string& op, shell::LogicalSize size) {
  using Control = shell::WindowControl;
  const auto done = [](const shell::Result<void>& result) -> shell::Answer {
    if (!result) return std::unexpected(result.error());
    return nullptr;
  };
  const auto act = [](void (*op_of)(Control&)) -> shell::WindowPort::Step {
    return [op_of](Control& w) -> shell::Answer {
      op_of(w);
      return nullptr;
    };
  };
  if (op == "size") {
    return [size, done](Control& w) {
      // Only the size counts; leaving full screen or the maximised state has nothing to report.
      w.set_fullscreen(false);
      w.unmaximize();
      auto sized = w.set_size(size);
      if (sized) w.center();
      return done(sized);
    };
  }
  if (op == "close") return act([](Control& w) { w.close(); });
  if (op == "front") {
    return act([](Control& w) {
      w.show();
      w.focus();
    });
  }
  if (op == "framed") return act([](Control& w) { w.set_decorations(true); });
  if (op == "frameless") return act([](Control& w) { w.set_decorations(false); });
  if (op == "maximize") return act([](Control& w) { w.maximize(); });
  if (op == "fullscreen") return act([](Control& w) { w.set_fullscreen(true); });
  return nullptr;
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

shell::Outcome morvek_window_ctl(const shell::CommandInput& call, AppServices&) {
  auto op = shell::args::required_string(call, "op");
  if (!op) return std::unexpected(op.error());
  auto width = shell::args::optional_number(call, "width");
  if (!width) return std::unexpected(width.error());
  auto height = shell::args::optional_number(call, "height");
  if (!height) return std::unexpected(height.error());

  auto step = window_ctl_step(*op, clamp_window_size(kWindowCtlSize, *width, *height));
  if (!step) return std::unexpected(std::string("morvek_window_ctl: unknown op"));
  return shell::on_window(call.window, std::move(step));
}

shell::Outcome morvek_open_window(const shell::CommandInput& call, AppServices& services) {
  auto address = shell::args::required_string(call, "url");
  if (!address) return std::unexpected(address.error());
  auto width = shell::args::optional_number(call, "width");
  if (!width) return std::unexpected(width.error());
  auto height = shell::args::optional_number(call, "height");
  if (!height) return std::unexpected(height.error());
  auto label = shell::args::optional_string(call, "label");
  if (!label) return std::unexpected(label.error());
  auto title = shell::args::optional_string(call, "title");
  if (!title) return std::unexpected(title.error());

  const auto panel = context::parsed_panel_url();
  if (!panel) return std::unexpected(std::string("morvek_open_window: no panel address"));
  const auto parsed = url::parse(*address);
  if (!parsed) return std::unexpected(std::string("morvek_open_window: bad address"));
  if (!context::is_https_on_panel_host(*parsed, *panel)) {
    return std::unexpected(std::string("morvek_open_window: foreign host refused"));
  }

  const shell::LogicalSize size = clamp_window_size(kOpenWindowSize, *width, *height);
  shell::WindowDescription description;
  description.label = filter_window_label(*label);
  description.address = shell::ExternalUrl{parsed->href()};
  description.title = title->has_value() ? std::move(**title) : std::string(kDefaultWindowTitle);
  description.width = size.width;
  description.height = size.height;
  description.focus = true;
  // Further windows announce the panel address, whatever address they open, and no boot language.
  description.init_scripts = {further_window_init_script(panel->href())};

  // The lookup and the build are one step: no other window can take the label in between.
  shell::App app = services.app;
  return shell::Later{[app, description = std::move(description)](shell::AnswerSink done) mutable {
    app.post(
        [app, description]() mutable -> shell::Answer {
          if (auto existing = app.window(description.label)) {
            // An open window keeps its page, size and title: it is only brought forward.
            (void)existing->show();
            (void)existing->set_focus();
            return nullptr;
          }
          auto built = app.create_window(description);
          if (!built) return std::unexpected(built.error());
          (void)built->set_focus();
          return nullptr;
        },
        std::move(done));
  }};
}

}  // namespace qf::app
