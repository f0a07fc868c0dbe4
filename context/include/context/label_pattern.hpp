#pragma once
// Window and web-view label patterns: globs over the whole label, case-sensitive, where "*" stands
// for any run of characters (the empty run included) and every other character for itself.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace qf::context {

class LabelPattern {
 public:
  // Fails on the glob characters that these patterns do not give a meaning ('?', '[', ']', '\').
  [[nodiscard]] static std::expected<LabelPattern, std::string> compile(std::string_view glob);

  [[nodiscard]] bool matches(std::string_view label) const;

 private:
  LabelPattern() = default;

  // The literal runs between the stars; a pattern without a star has one run and no star.
  std::vector<std::string> runs_;
  bool has_star_ = false;
};

}  // namespace qf::context
