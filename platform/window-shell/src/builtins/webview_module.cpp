// The webview module: the web views' place in their window (one per window, labelled like it;
// the window module lists them) and the developer tools toggle.
#include "builtins/builtins.hpp"
#include "native_window.hpp"

namespace qf::shell::detail::builtins {

namespace {

// The target window's web view allocation in physical pixels, given to `shape`.
template <class Shape>
Answer on_view_area(BuiltinCall& call, Shape shape) {
  auto target = target_window(call);
  if (!target) return std::unexpected(target.error());
  const int scale = NativeWindow(**target).scale_factor();
  GtkAllocation area{};
  gtk_widget_get_allocation(GTK_WIDGET((*target)->view), &area);
  return shape(area, scale);
}

}  // namespace

Answer webview_position(BuiltinCall& call) {
  return on_view_area(call, [](const GtkAllocation& area, int scale) {
    return Json{{"x", area.x * scale}, {"y", area.y * scale}};
  });
}

Answer webview_size(BuiltinCall& call) {
  return on_view_area(call, [](const GtkAllocation& area, int scale) {
    return Json{{"width", area.width * scale}, {"height", area.height * scale}};
  });
}

Answer webview_toggle_devtools(BuiltinCall& call) {
  auto target = target_window(call);
  if (!target) return std::unexpected(target.error());
  NativeWindow(**target).toggle_inspector();
  return nullptr;
}

}  // namespace qf::shell::detail::builtins
