#pragma once
// The shared record: the one piece of sign-in state that all shells of the family share, kept as
// the secret of one credential in the credential store.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "credential_store/credential_store.hpp"

namespace morvek::signin {

struct SigninContext;

inline constexpr std::size_t kMaxUserIdBytes = 64;
inline constexpr std::size_t kMinRefreshTokenBytes = 16;
inline constexpr std::size_t kMaxRefreshTokenBytes = 4096;

// Always satisfies the record's rules: made only by shared_record_new or a successful read.
struct SharedRecord {
  std::uint8_t v = 1;
  std::string user_id;
  std::string refresh_token;
  std::int64_t updated_at = 0;
};

struct CredentialIds {
  std::string service;  // the maker's reverse-domain prefix + ".desktop.signin"
  std::string account;  // "shared"
};

[[nodiscard]] CredentialIds shared_credential_ids();

// True when every byte is a letter, digit or one of + - . / = _ ~ (empty is true).
[[nodiscard]] bool token_charset_ok(std::string_view bytes);

// The record for these values, stamped now; nothing when a rule is broken. Nothing is trimmed.
[[nodiscard]] std::optional<SharedRecord> shared_record_new(std::string_view user_id,
                                                            std::string_view refresh_token);

// One line, no spaces: {"v":1,"user_id":"...","refresh_token":"...","updated_at":N}.
[[nodiscard]] std::string shared_record_to_json(const SharedRecord& record);

// The record a stored text holds (object or array form); nothing when the text is no valid
// record.
[[nodiscard]] std::optional<SharedRecord> parse_shared_record(std::string_view text);

// Store operations. Their error texts name the store's error kind and never hold a secret.
[[nodiscard]] std::expected<qf::credstore::Credential, std::string> open_shared_credential(
    const SigninContext& context);
// A record, none (no entry, or a stored text that is no valid record), or the store's error.
[[nodiscard]] std::expected<std::optional<SharedRecord>, std::string> read_shared_record(
    const SigninContext& context);
[[nodiscard]] std::expected<void, std::string> store_shared_record_text(
    const SigninContext& context, std::string_view text);
// A missing entry counts as deleted.
[[nodiscard]] std::expected<void, std::string> delete_shared_record(const SigninContext& context);

}  // namespace morvek::signin
