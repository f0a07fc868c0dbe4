#include "shared_signin/shared_record.hpp"

#include "record_rules.hpp"
#include "shared_signin/signin_dir.hpp"

#ifndef MORVEK_SIGNIN_REVERSE_DOMAIN
#error "MORVEK_SIGNIN_REVERSE_DOMAIN must name the maker's reverse-domain prefix"
#endif

namespace morvek::signin {
namespace {

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool user_id_ok(std::string_view user_id) {
  if (user_id.empty() || user_id.size() > kMaxUserIdBytes) {
    return false;
  }
  for (const char c : user_id) {
    if (!is_ascii_alnum(c) && c != '_' && c != '-') {
      return false;
    }
  }
  return true;
}

bool refresh_token_length_ok(std::string_view token) {
  return token.size() >= kMinRefreshTokenBytes && token.size() <= kMaxRefreshTokenBytes;
}

}  // namespace

CredentialIds shared_credential_ids() {
  return {std::string(MORVEK_SIGNIN_REVERSE_DOMAIN) + ".desktop.signin", "shared"};
}

bool token_charset_ok(std::string_view bytes) {
  for (const char c : bytes) {
    if (!is_ascii_alnum(c) && std::string_view("+-./=_~").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool shared_record_rules_ok(const SharedRecord& record) {
  return record.v == 1 && user_id_ok(record.user_id) &&
         refresh_token_length_ok(record.refresh_token) && token_charset_ok(record.refresh_token);
}

std::optional<SharedRecord> shared_record_new(std::string_view user_id,
                                              std::string_view refresh_token) {
  if (!user_id_ok(user_id) || !refresh_token_length_ok(refresh_token) ||
      !token_charset_ok(refresh_token)) {
    return std::nullopt;
  }
  return SharedRecord{1, std::string(user_id), std::string(refresh_token), now_millis()};
}

std::string shared_record_to_json(const SharedRecord& record) {
  // The permitted characters need no escaping, "/" included.
  std::string text;
  text.reserve(53 + record.user_id.size() + record.refresh_token.size() + 20);
  text += R"({"v":)";
  text += std::to_string(record.v);
  text += R"(,"user_id":")";
  text += record.user_id;
  text += R"(","refresh_token":")";
  text += record.refresh_token;
  text += R"(","updated_at":)";
  text += std::to_string(record.updated_at);
  text += '}';
  return text;
}

}  // namespace morvek::signin
