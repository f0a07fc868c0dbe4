#pragma once
// The update progress event: how far a download has come.

#include <cstdint>
#include <nlohmann/json.hpp>

namespace qf::app {

inline constexpr const char* kUpdateProgressEvent = "morvek://update-progress";

// -1 when no total was announced; else received / total x 100 rounded half away from zero,
// at most 100.
[[nodiscard]] std::int32_t progress_percent(std::uint64_t received, std::uint64_t total);

// {"received":..,"total":..,"percent":..} in this key order.
[[nodiscard]] nlohmann::ordered_json progress_payload(std::uint64_t received, std::uint64_t total);

}  // namespace qf::app
