#pragma once
// Loads one of the shared URL conformance files.

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace qf::url::testing {

inline nlohmann::json load_wpt_data(const std::string& file_name) {
  std::ifstream in(std::string(QF_WPT_DIR) + "/" + file_name);
  if (!in) return nlohmann::json();
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

}  // namespace qf::url::testing
