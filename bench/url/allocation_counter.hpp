#pragma once
// Counts calls of the global operator new (replaced in allocation_counter.cpp).

#include <cstddef>

namespace qf::bench {
std::size_t allocation_count();
}  // namespace qf::bench
