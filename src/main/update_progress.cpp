#include "main/update_progress.hpp"

#include <algorithm>
#include <cmath>

namespace qf::app {

std::int32_t progress_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  const double ratio = static_cast<double>(received) / static_cast<double>(total) * 100.0;
  return static_cast<std::int32_t>(std::min(std::round(ratio), 100.0));
}

nlohmann::ordered_json progress_payload(std::uint64_t received, std::uint64_t total) {
  nlohmann::ordered_json payload;
  payload["received"] = received;
  payload["total"] = total;
  payload["percent"] = progress_percent(received, total);
  return payload;
}

}  // namespace qf::app
