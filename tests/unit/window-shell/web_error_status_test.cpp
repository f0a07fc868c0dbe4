/*
 * Checks the two mappings from load failures to status numbers. web_error_status is given a GLib
 * error domain and code, tls_error_status a set of certificate flags that may hold several
 * problems at once. Both tests walk a table and name the failing input in the message.
 */
#include "web_error_status.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace qf::shell::detail {
namespace {

TEST(WebErrorStatus, MapsLoadErrorsToTheStatusNumbers) {
  struct Case {
    // Error codes are unique only within their domain, so domain and code together pick the
    // status.
    GQuark domain;
    int code;
    int status;
  };
  // Several errors share one number: cancelled loads from WebKit and from GIO both give 14, and
  // all three resolver errors give 13. A failed TLS handshake and a missing file, among others,
  // give 0.
  const Case cases[] = {
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, 14},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, 0},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, 0},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, 14},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, 14},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, 14},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, 14},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, 13},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, 13},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_INTERNAL, 13},
      {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, 13},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, 12},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, 12},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, 12},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, 7},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, 10},
      {G_IO_ERROR, G_IO_ERROR_BROKEN_PIPE, 10},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, 9},
      {G_IO_ERROR, G_IO_ERROR_FAILED, 0},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, 5},
      {G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED, 3},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, 0},
      {G_FILE_ERROR, G_FILE_ERROR_NOENT, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web_error_status(c.domain, c.code), c.status)
        << g_quark_to_string(c.domain) << " " << c.code;
  }
}

TEST(WebErrorStatus, MapsCertificateProblemsGravestFirst) {
  struct Case {
    // Held as int because combining the enum flags with | yields an int; the cast back happens at
    // the call.
    int flags;
    int status;
  };
  // With several flags set, revoked (4) beats bad identity (1), which beats expired (2), which
  // beats unknown CA (5). So expired plus bad identity gives 1. No flags at all gives 5, the same
  // as a generic error.
  const Case cases[] = {
      {G_TLS_CERTIFICATE_BAD_IDENTITY, 1},
      {G_TLS_CERTIFICATE_EXPIRED, 2},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, 2},
      {G_TLS_CERTIFICATE_REVOKED, 4},
      {G_TLS_CERTIFICATE_UNKNOWN_CA, 5},
      {G_TLS_CERTIFICATE_INSECURE, 5},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, 5},
      {0, 5},
      {G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY, 1},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_BAD_IDENTITY, 1},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_UNKNOWN_CA, 2},
      {G_TLS_CERTIFICATE_REVOKED | G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_BAD_IDENTITY, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tls_error_status(static_cast<GTlsCertificateFlags>(c.flags)), c.status) << c.flags;
  }
}

}  // namespace
}  // namespace qf::shell::detail
