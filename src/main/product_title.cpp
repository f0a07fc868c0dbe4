#include "main/product_title.hpp"

#include "os/os.hpp"

namespace qf::app {

std::string product_title_for(std::uint16_t language_id) {
  constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
  constexpr std::uint16_t kPersian = 0x29;
  return (language_id & kPrimaryLanguageMask) == kPersian ? "کورافن" : "Quorafen";
}

std::string product_title() {
  return product_title_for(os::ui_language_id());
}

}  // namespace qf::app
