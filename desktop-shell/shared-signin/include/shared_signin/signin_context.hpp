#pragma once
// What every sign-in operation needs, built afresh by each caller.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "shared_signin/net.hpp"

namespace morvek::signin {

inline constexpr std::chrono::milliseconds kLockWait{3000};

struct SigninContext {
  std::string credential_service;
  std::string credential_account;
  std::filesystem::path dir;
  std::chrono::milliseconds lock_wait = kLockWait;
  HttpClientHandle client;
  // Where the service calls go: "https://" and the service host, no trailing slash. The library
  // knows no host of its own: the shell passes its configured one.
  std::string service_origin;
};

// Built in the order directory, credential names, client; nothing is cached.
[[nodiscard]] SigninContext make_signin_context(std::string_view service_origin);
// The same for a sign-in directory worked out before (a job is given its caller's).
[[nodiscard]] SigninContext make_signin_context(std::filesystem::path dir,
                                                std::string_view service_origin);

}  // namespace morvek::signin
