#pragma once
// A Secret Service proxy that never shows a prompt and gives up on a silent service quickly.

#include <libsecret/secret.h>

#include <expected>

#include "gobject_owner.hpp"

namespace qf::credstore {

// How long one call to the Secret Service may take before it counts as failed.
inline constexpr int kSecretServiceTimeoutMs = 5000;

// The error domain of a refused prompt: an operation that needed the user's answer.
[[nodiscard]] GQuark prompt_refused_quark();

// Connects to the Secret Service on the session bus and opens a transfer session. Any prompt
// the service asks for is dismissed and the operation fails with prompt_refused_quark().
[[nodiscard]] std::expected<GObjectOwner<SecretService>, GErrorOwner> open_no_prompt_service();

// Gives a proxy the store's call timeout.
void limit_call_time(gpointer dbus_proxy);

}  // namespace qf::credstore
