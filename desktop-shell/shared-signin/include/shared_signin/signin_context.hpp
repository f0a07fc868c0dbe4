#pragma once
// What every sign-in operation needs, built afresh by each caller.

#include <chrono>
#include <filesystem>
#include <string>

#include "shared_signin/net.hpp"

namespace morvek::signin {

inline constexpr std::chrono::milliseconds kLockWait{3000};

struct SigninContext {
  std::string credential_service;
  std::string credential_account;
  std::filesystem::path dir;
  std::chrono::milliseconds lock_wait = kLockWait;
  HttpClientHandle client;
  // Where the service calls go: service_origin() in the product.
  std::string service_origin;
};

// Built in the order directory, credential names, client; nothing is cached.
[[nodiscard]] SigninContext make_signin_context();
// The same for a sign-in directory worked out before (a job is given its caller's).
[[nodiscard]] SigninContext make_signin_context(std::filesystem::path dir);

}  // namespace morvek::signin
