#include <utility>

#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_context.hpp"

namespace morvek::signin {

namespace credstore = qf::credstore;

std::expected<credstore::Credential, std::string> open_shared_credential(
    const SigninContext& context) {
  auto credential =
      credstore::open_credential(context.credential_service, context.credential_account);
  if (!credential) {
    return std::unexpected(std::move(credential.error().text));
  }
  return std::move(*credential);
}

std::expected<std::optional<SharedRecord>, std::string> read_shared_record(
    const SigninContext& context) {
  auto credential = open_shared_credential(context);
  if (!credential) {
    return std::unexpected(std::move(credential.error()));
  }
  auto secret = credstore::read_secret(*credential);
  if (!secret) {
    return std::unexpected(std::move(secret.error().text));
  }
  if (!*secret) {
    return std::optional<SharedRecord>();
  }
  // A text that is no valid record reads as none, silently; the entry stays as it is.
  std::optional<SharedRecord> record = parse_shared_record(**secret);
  credstore::wipe_secret(**secret);
  return record;
}

std::expected<void, std::string> store_shared_record_text(const SigninContext& context,
                                                          std::string_view text) {
  auto credential = open_shared_credential(context);
  if (!credential) {
    return std::unexpected(std::move(credential.error()));
  }
  if (auto written = credstore::write_secret(*credential, text); !written) {
    return std::unexpected(std::move(written.error().text));
  }
  return {};
}

std::expected<void, std::string> delete_shared_record(const SigninContext& context) {
  auto credential = open_shared_credential(context);
  if (!credential) {
    return std::unexpected(std::move(credential.error()));
  }
  if (auto deleted = credstore::delete_secret(*credential); !deleted) {
    return std::unexpected(std::move(deleted.error().text));
  }
  return {};
}

}  // namespace morvek::signin
