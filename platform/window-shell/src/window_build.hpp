#pragma once
// Building a window with its web view from a description (main thread).

#include <memory>

#include "state.hpp"

namespace qf::shell::detail {

Result<std::shared_ptr<WindowState>> build_window(const std::shared_ptr<AppState>& app,
                                                  const WindowDescription& description);

}  // namespace qf::shell::detail
