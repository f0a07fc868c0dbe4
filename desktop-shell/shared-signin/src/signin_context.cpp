#include "shared_signin/signin_context.hpp"

#include <utility>

#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_dir.hpp"

namespace morvek::signin {

SigninContext make_signin_context(std::string_view service_origin) {
  return make_signin_context(shared_signin_dir(), service_origin);
}

SigninContext make_signin_context(std::filesystem::path dir, std::string_view service_origin) {
  SigninContext context;
  context.dir = std::move(dir);
  CredentialIds ids = shared_credential_ids();
  context.credential_service = std::move(ids.service);
  context.credential_account = std::move(ids.account);
  context.lock_wait = kLockWait;
  context.client = signin_http_client();
  context.service_origin = std::string(service_origin);
  return context;
}

}  // namespace morvek::signin
