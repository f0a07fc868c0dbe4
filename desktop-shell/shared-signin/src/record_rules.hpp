#pragma once

#include "shared_signin/shared_record.hpp"

namespace morvek::signin {

// v is 1, then the user id rule, then the refresh token's length and character set.
[[nodiscard]] bool shared_record_rules_ok(const SharedRecord& record);

}  // namespace morvek::signin
