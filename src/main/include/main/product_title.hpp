#pragma once
// The product title by the user's interface language.

#include <cstdint>
#include <string>

namespace qf::app {

// Persian (primary language 0x29) gives the Persian title; every other language "Quorafen".
[[nodiscard]] std::string product_title_for(std::uint16_t language_id);
// Asks the system for the interface language at every call.
[[nodiscard]] std::string product_title();

}  // namespace qf::app
