#pragma once
// The hand-off URL: the service host's page that takes a single-sign-on ticket and the place in
// the panel to continue at.

#include <string>
#include <string_view>

namespace morvek::signin {

// Any URL or path reduced to a path on the same origin: begins with exactly one "/", never
// empty, keeps its query and fragment.
[[nodiscard]] std::string safe_next_path(std::string_view url_or_path);

// Every byte but A-Z a-z 0-9 - . _ ~ as "%" and two upper-case hex digits.
[[nodiscard]] std::string percent_encode_unreserved(std::string_view text);

// origin + "/api/sso/session?ticket=" + encoded ticket + "&next=" + encoded next path. Both
// arguments are passed unencoded.
[[nodiscard]] std::string sso_session_url(std::string_view origin, std::string_view ticket,
                                          std::string_view next_path);

}  // namespace morvek::signin
