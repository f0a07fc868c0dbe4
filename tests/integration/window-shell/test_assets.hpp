#pragma once
// The test pages, embedded compressed like the product's assets.

#include <span>
#include <vector>

#include "window_shell/types.hpp"

namespace qf::shell::testing {

std::vector<Asset> test_assets();
std::span<const unsigned char> test_icon();

}  // namespace qf::shell::testing
