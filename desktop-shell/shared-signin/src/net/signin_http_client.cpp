/*
 * Builds the client for the sign-in calls, falls back to one with default settings and nothing
 * shared between calls, and aborts the process when neither can be made.
 */
#include <cstdio>
#include <cstdlib>

#include "http_client.hpp"
#include "shared_signin/net.hpp"

namespace morvek::signin {

HttpClientHandle signin_http_client() {
  if (auto client =
          HttpClient::create(signin_client_settings(), CallSharing::LookupsAndTlsSessions)) {
    return client;
  }
  if (auto client = HttpClient::create(default_client_settings(), CallSharing::None)) {
    return client;
  }
  std::fputs("shared sign-in: no HTTP client can be built\n", stderr);
  std::abort();
}

}  // namespace morvek::signin
