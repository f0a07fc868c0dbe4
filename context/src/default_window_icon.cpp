#include "context/app_context.hpp"
#include "qf_default_icon_rgba.hpp"

namespace qf::context {

std::span<const unsigned char> default_window_icon() {
  return std::span(qf_default_icon_rgba, qf_default_icon_rgba_size);
}

}  // namespace qf::context
