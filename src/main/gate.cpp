#include "main/gate.hpp"

#include <memory>
#include <utility>

#include "main/gate_page.hpp"

namespace qf::app {

namespace {
// A navigation replaced by another one: the page stays as it is.
constexpr int kOperationCanceled = 14;
}  // namespace

void install_gate_hook(shell::Window& window, GateCapture capture) {
  // The handler lives in the window's own state: a weak reference keeps them from owning each
  // other.
  std::weak_ptr<shell::detail::WindowState> weak_state = window.state();
  window.on_load_failed([weak_state = std::move(weak_state),
                         capture = std::move(capture)](const shell::LoadFailure& failure) {
    if (failure.web_error_status == kOperationCanceled) return false;
    auto state = weak_state.lock();
    if (!state) return false;
    shell::Window target(std::move(state));
    // A page that cannot be shown leaves the view as it is; the engine's page stays off.
    (void)target.load_html(
        gate_page_html(capture.title, failure.web_error_status, capture.start_url));
    return true;
  });
}

}  // namespace qf::app
