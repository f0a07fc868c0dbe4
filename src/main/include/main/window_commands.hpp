#pragma once
// The rules of the window commands that need no window: the further-window label and the size
// bounds of both commands.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "window_shell/types.hpp"

namespace qf::app {

inline constexpr std::string_view kDefaultWindowLabel = "morvek-game";
inline constexpr std::size_t kWindowLabelLimit = 48;
inline constexpr std::string_view kDefaultWindowTitle = "موروک";

// Inclusive bounds of a logical size, with the value taken when a side is not given.
struct SizeBounds {
  double default_width;
  double default_height;
  double min_width;
  double max_width;
  double min_height;
  double max_height;
};

// `morvek_window_ctl` "size".
inline constexpr SizeBounds kWindowCtlSize{1280, 800, 320, 7680, 240, 4320};
// A window opened by `morvek_open_window`: larger minimums.
inline constexpr SizeBounds kOpenWindowSize{1280, 800, 480, 7680, 360, 4320};

// The side sizes, given or defaulted, each limited to its bounds.
[[nodiscard]] shell::LogicalSize clamp_window_size(const SizeBounds& bounds,
                                                   std::optional<double> width,
                                                   std::optional<double> height);

// The label of a further window: only ASCII letters, digits, '_' and '-' of `label` (or of the
// default label when none is given), in order, at most 48 of them; the default label when none
// is kept.
[[nodiscard]] std::string filter_window_label(const std::optional<std::string>& label);

}  // namespace qf::app
