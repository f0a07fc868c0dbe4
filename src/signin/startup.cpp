#include "signin/startup.hpp"

#include <cstdint>
#include <expected>
#include <string_view>

#include "context/settings.hpp"
#include "secret_text.hpp"
#include "shared_signin/device_lock.hpp"
#include "shared_signin/handoff_url.hpp"
#include "shared_signin/net.hpp"
#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_context.hpp"
#include "shared_signin/signin_dir.hpp"
#include "shared_signin/switch_words.hpp"
#include "signin/watcher.hpp"

namespace qf::signin {
namespace {

namespace ms = morvek::signin;

// Why the shell starts with the panel's own sign-in.
enum class StartReason : std::uint8_t { NoRecord, Refused, Offline, Busy, NoVault };

std::string_view reason_word(StartReason reason) {
  switch (reason) {
    case StartReason::NoRecord:
      return ms::words::kNoRecord;
    case StartReason::Refused:
      return ms::words::kRefused;
    case StartReason::Offline:
      return ms::words::kOffline;
    case StartReason::Busy:
      return ms::words::kBusy;
    case StartReason::NoVault:
      return ms::words::kNoVault;
  }
  return ms::words::kOffline;
}

// A refusal ends the shared sign-in for every shell; any other failure of a call leaves it.
StartReason reason_of(ms::NetError error, const ms::SigninContext& context) {
  if (error == ms::NetError::Unauthorized) {
    (void)ms::delete_shared_record(context);  // a failed delete changes nothing for this start
    return StartReason::Refused;
  }
  return StartReason::Offline;
}

// Renews the shared record and obtains a ticket, under the device lock; the lock is released
// when this returns, on every path. Every token and ticket text is overwritten before returning.
std::expected<std::string, StartReason> shared_session_address(const ms::SigninContext& context,
                                                               const std::string& start_url) {
  auto lock = ms::acquire_device_lock(context.dir, context.lock_wait);
  if (!lock) return std::unexpected(StartReason::Busy);

  auto stored = ms::read_shared_record(context);
  if (!stored) return std::unexpected(StartReason::NoVault);
  if (!stored->has_value()) return std::unexpected(StartReason::NoRecord);
  ms::SharedRecord& old_record = **stored;
  const WipeOnExit wipe_old(old_record.refresh_token);

  auto tokens =
      ms::refresh_auth_tokens(*context.client, context.service_origin, old_record.refresh_token);
  if (!tokens) return std::unexpected(reason_of(tokens.error(), context));
  const WipeOnExit wipe_access(tokens->token);
  const WipeOnExit wipe_refresh(tokens->refresh_token);

  auto renewed = ms::shared_record_new(old_record.user_id, tokens->refresh_token);
  if (!renewed) return std::unexpected(StartReason::NoVault);
  const WipeOnExit wipe_renewed(renewed->refresh_token);
  std::string text = ms::shared_record_to_json(*renewed);
  const WipeOnExit wipe_text(text);
  if (!ms::store_shared_record_text(context, text)) return std::unexpected(StartReason::NoVault);

  auto ticket = ms::mint_sso_ticket(*context.client, context.service_origin, tokens->token);
  if (!ticket) return std::unexpected(reason_of(ticket.error(), context));
  const WipeOnExit wipe_ticket(*ticket);
  return ms::sso_session_url(context.service_origin, *ticket, ms::safe_next_path(start_url));
}

std::expected<std::string, StartReason> decide(const std::string& start_url) {
  const ms::SigninContext context = ms::make_signin_context(context::kServiceOrigin);
  // Before the lock and whatever follows: a sign-out from before this start is no news to the
  // watcher.
  last_seen_signed_out_at().store(ms::read_signed_out_at(context.dir));
  return shared_session_address(context, start_url);
}

}  // namespace

std::string startup_address(const std::string& start_url) {
  if (!ms::shared_signin_enabled()) {
    ms::signin_log("start: off");
    return start_url;
  }
  // The context and the lock are gone once decide() returns: before the line, before any window.
  auto address = decide(start_url);
  if (!address) {
    ms::signin_log("start: own sign-in (" + std::string(reason_word(address.error())) + ")");
    return start_url;
  }
  ms::signin_log("start: shared session → ticket hand-off");
  return std::move(*address);
}

}  // namespace qf::signin
