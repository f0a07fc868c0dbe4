#pragma once
// UTF-8 checks and trimming of Unicode white space (the White_Space property).

#include <optional>
#include <string_view>

namespace morvek::signin {

[[nodiscard]] bool is_utf8(std::string_view text);

// The text without leading and trailing white space; nullopt when it is not valid UTF-8.
[[nodiscard]] std::optional<std::string_view> trim_white_space(std::string_view text);

}  // namespace morvek::signin
