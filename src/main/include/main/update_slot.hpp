#pragma once
// The update download state shared by the three update commands.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace qf::app {

struct UpdateSlot {
  struct Fields {
    std::optional<std::string> path;  // none: no download
    std::uint64_t total = 0;
    std::uint64_t received = 0;
  };
  std::mutex mutex;
  Fields fields;
};

}  // namespace qf::app
