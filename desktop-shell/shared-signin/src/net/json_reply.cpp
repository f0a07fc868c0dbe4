#include "json_reply.hpp"

#include <string_view>

namespace morvek::signin {

std::expected<nlohmann::json, NetError> read_json_reply(HttpAnswer answer) {
  if (answer.status == 401 || answer.status == 403) return std::unexpected(NetError::Unauthorized);
  if (answer.status < 200 || answer.status > 299) return std::unexpected(NetError::Unavailable);
  if (!answer.body_complete) return std::unexpected(NetError::BadReply);
  // The parser would skip a byte order mark; it is neither JSON nor white space.
  if (std::string_view(answer.body).starts_with("\xEF\xBB\xBF")) {
    return std::unexpected(NetError::BadReply);
  }
  nlohmann::json value = nlohmann::json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::unexpected(NetError::BadReply);
  return value;
}

}  // namespace morvek::signin
