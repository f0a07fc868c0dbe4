#include "context/label_pattern.hpp"

namespace qf::context {

std::expected<LabelPattern, std::string> LabelPattern::compile(std::string_view glob) {
  if (glob.find_first_of("?[]\\") != std::string_view::npos) {
    return std::unexpected("label pattern \"" + std::string(glob) + "\": unsupported glob syntax");
  }
  LabelPattern pattern;
  std::size_t start = 0;
  for (;;) {
    const auto star = glob.find('*', start);
    pattern.runs_.emplace_back(glob.substr(start, star - start));
    if (star == std::string_view::npos) break;
    pattern.has_star_ = true;
    start = star + 1;
  }
  return pattern;
}

bool LabelPattern::matches(std::string_view label) const {
  if (!has_star_) return label == runs_.front();
  const std::string& head = runs_.front();
  const std::string& tail = runs_.back();
  if (label.size() < head.size() + tail.size()) return false;
  if (!label.starts_with(head) || !label.ends_with(tail)) return false;
  // The runs between the first and the last star, leftmost first.
  std::string_view middle = label.substr(head.size(), label.size() - head.size() - tail.size());
  for (std::size_t i = 1; i + 1 < runs_.size(); ++i) {
    const auto found = middle.find(runs_[i]);
    if (found == std::string_view::npos) return false;
    middle.remove_prefix(found + runs_[i].size());
  }
  return true;
}

}  // namespace qf::context
