#include "main/gate.hpp"

#include <utility>

#include "main/gate_page.hpp"

namespace qf::app {

namespace {
// A navigation replaced by another one: the page stays as it is.
constexpr int kOperationCanceled = 14;
}  // namespace

void install_gate_hook(shell::Window& window, GateCapture capture) {
  window.on_load_failed([capture = std::move(capture)](const shell::LoadFailure& failure,
                                                       shell::WindowControl& control) {
    if (failure.web_error_status == kOperationCanceled) return false;
    control.load_html(gate_page_html(capture.title, failure.web_error_status, capture.start_url));
    return true;
  });
}

}  // namespace qf::app
