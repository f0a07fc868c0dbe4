#pragma once
// Failed main-frame loads as the web error status numbers that pages and the gate page know
// (WebView2's COREWEBVIEW2_WEB_ERROR_STATUS values).

#include <gio/gio.h>

namespace qf::shell::detail {

inline constexpr int kStatusUnknown = 0;
inline constexpr int kStatusCommonNameIncorrect = 1;
inline constexpr int kStatusCertificateExpired = 2;
inline constexpr int kStatusClientCertificateErrors = 3;
inline constexpr int kStatusCertificateRevoked = 4;
inline constexpr int kStatusCertificateInvalid = 5;
inline constexpr int kStatusTimeout = 7;
inline constexpr int kStatusConnectionAborted = 9;
inline constexpr int kStatusConnectionReset = 10;
inline constexpr int kStatusCannotConnect = 12;
inline constexpr int kStatusHostNameNotResolved = 13;
inline constexpr int kStatusOperationCanceled = 14;

// The status of a load-failed error (WebKit, GIO resolver/IO and TLS error domains).
int web_error_status(GQuark domain, int code);
// The status of a load that failed with TLS certificate errors.
int tls_error_status(GTlsCertificateFlags errors);

}  // namespace qf::shell::detail
