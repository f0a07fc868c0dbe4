#include "jobs.hpp"

#include <optional>
#include <string_view>

#include "context/settings.hpp"
#include "secret_text.hpp"
#include "shared_signin/device_lock.hpp"
#include "shared_signin/net.hpp"
#include "shared_signin/shared_record.hpp"
#include "shared_signin/sign_out.hpp"
#include "shared_signin/signin_context.hpp"
#include "shared_signin/unicode_text.hpp"

namespace qf::signin {
namespace {

namespace ms = morvek::signin;

using Work = std::expected<void, ms::SigninError>;

ms::SigninError job_error(ms::NetError error) {
  switch (error) {
    case ms::NetError::Unauthorized:
      return ms::SigninError::refused();
    case ms::NetError::Unavailable:
      return ms::SigninError::other(ms::words::kUnavailable);
    case ms::NetError::BadReply:
      return ms::SigninError::other(ms::words::kBadReply);
  }
  return ms::SigninError::other(ms::words::kUnavailable);
}

bool blank(std::string_view text) {
  const std::optional<std::string_view> trimmed = ms::trim_white_space(text);
  return trimmed && trimmed->empty();
}

// Redeems the ticket and stores the record built from the session. The caller holds the lock.
Work adopt_ticket(const ms::SigninContext& context, const std::string& ticket) {
  auto session = ms::redeem_sso_ticket(*context.client, context.service_origin, ticket);
  if (!session) return std::unexpected(job_error(session.error()));
  const WipeOnExit wipe_access(session->token);
  const WipeOnExit wipe_refresh(session->refresh_token);

  auto record = ms::shared_record_new(session->user_id, session->refresh_token);
  if (!record) return std::unexpected(ms::SigninError::no_vault());
  const WipeOnExit wipe_record(record->refresh_token);
  std::string text = ms::shared_record_to_json(*record);
  const WipeOnExit wipe_text(text);
  if (!ms::store_shared_record_text(context, text)) {
    return std::unexpected(ms::SigninError::no_vault());
  }
  return {};
}

Work mint_work(const ms::SigninContext& context, const std::string& access_token) {
  if (blank(access_token)) return std::unexpected(ms::SigninError::other(ms::words::kBadToken));
  // Released when this returns, on every path, before the caller logs.
  auto lock = ms::acquire_device_lock(context.dir, context.lock_wait);
  if (!lock) return std::unexpected(ms::SigninError::busy());
  // The token goes out as the page sent it, blanks and all.
  auto ticket = ms::mint_sso_ticket(*context.client, context.service_origin, access_token);
  if (!ticket) return std::unexpected(job_error(ticket.error()));
  const WipeOnExit wipe_ticket(*ticket);
  return adopt_ticket(context, *ticket);
}

Work adopt_work(const ms::SigninContext& context, const std::string& ticket) {
  if (blank(ticket)) return std::unexpected(ms::SigninError::other(ms::words::kBadTicket));
  auto lock = ms::acquire_device_lock(context.dir, context.lock_wait);
  if (!lock) return std::unexpected(ms::SigninError::busy());
  return adopt_ticket(context, ticket);
}

JobResult logged(std::string_view name, const Work& work) {
  if (!work) {
    ms::signin_log(std::string(name) + ": " + std::string(work.error().word()));
    return std::unexpected(work.error());
  }
  ms::signin_log(std::string(name) + ": shared record written");
  return true;
}

}  // namespace

JobResult signin_mint_job(const std::filesystem::path& dir, const std::string& access_token) {
  const ms::SigninContext context = ms::make_signin_context(dir, context::kServiceOrigin);
  return logged("mint", mint_work(context, access_token));
}

JobResult signin_adopt_job(const std::filesystem::path& dir, const std::string& ticket) {
  const ms::SigninContext context = ms::make_signin_context(dir, context::kServiceOrigin);
  return logged("adopt", adopt_work(context, ticket));
}

JobResult signin_forget_job(const std::filesystem::path& dir) {
  const ms::SigninContext context = ms::make_signin_context(dir, context::kServiceOrigin);
  const auto outcome = ms::sign_out_everywhere(context);
  if (!outcome) {
    ms::signin_log("forget: " + std::string(outcome.error().word()));
    return std::unexpected(outcome.error());
  }
  ms::signin_log(*outcome ? "forget: record removed" : "forget: no record");
  return *outcome;
}

}  // namespace qf::signin
