#pragma once
// Classifies a service answer into a JSON value or the kind of failure.

#include <expected>
#include <nlohmann/json.hpp>

#include "http_client.hpp"
#include "shared_signin/net.hpp"

namespace morvek::signin {

// 401 and 403 are Unauthorized and any other status outside 2xx Unavailable, both without a look
// at the body; a 2xx body that was not read whole or is not exactly one JSON value is BadReply.
[[nodiscard]] std::expected<nlohmann::json, NetError> read_json_reply(HttpAnswer answer);

}  // namespace morvek::signin
