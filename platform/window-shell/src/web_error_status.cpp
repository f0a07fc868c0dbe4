#include "web_error_status.hpp"

#include <webkit2/webkit2.h>

namespace qf::shell::detail {

int web_error_status(GQuark domain, int code) {
  if (domain == WEBKIT_NETWORK_ERROR) {
    return code == WEBKIT_NETWORK_ERROR_CANCELLED ? kStatusOperationCanceled : kStatusUnknown;
  }
  // A navigation replaced by another one, stopped by a policy decision, or to something the web
  // view does not show: nothing failed to reach the network.
  if (domain == WEBKIT_POLICY_ERROR) return kStatusOperationCanceled;
  if (domain == G_RESOLVER_ERROR) return kStatusHostNameNotResolved;
  if (domain == G_IO_ERROR) {
    switch (code) {
      case G_IO_ERROR_CANCELLED:
        return kStatusOperationCanceled;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return kStatusHostNameNotResolved;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
        return kStatusCannotConnect;
      case G_IO_ERROR_TIMED_OUT:
        return kStatusTimeout;
      case G_IO_ERROR_CONNECTION_CLOSED:  // the same value as G_IO_ERROR_BROKEN_PIPE
        return kStatusConnectionReset;
      case G_IO_ERROR_PARTIAL_INPUT:  // the answer ended early
        return kStatusConnectionAborted;
      default:
        return kStatusUnknown;
    }
  }
  if (domain == G_TLS_ERROR) {
    switch (code) {
      case G_TLS_ERROR_BAD_CERTIFICATE:
        return kStatusCertificateInvalid;
      case G_TLS_ERROR_CERTIFICATE_REQUIRED:
        return kStatusClientCertificateErrors;
      default:
        return kStatusUnknown;
    }
  }
  return kStatusUnknown;
}

int tls_error_status(GTlsCertificateFlags errors) {
  // One number for a set of problems: the gravest first. Revoked, then a certificate for another
  // name, then one outside its validity period; every other problem (unknown authority, insecure
  // algorithm, a generic failure) makes the certificate invalid.
  const auto has = [errors](GTlsCertificateFlags flag) { return (errors & flag) != 0; };
  if (has(G_TLS_CERTIFICATE_REVOKED)) return kStatusCertificateRevoked;
  if (has(G_TLS_CERTIFICATE_BAD_IDENTITY)) return kStatusCommonNameIncorrect;
  if (has(G_TLS_CERTIFICATE_EXPIRED) || has(G_TLS_CERTIFICATE_NOT_ACTIVATED)) {
    return kStatusCertificateExpired;
  }
  return kStatusCertificateInvalid;
}

}  // namespace qf::shell::detail
