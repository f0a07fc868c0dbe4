#include "signin/commands.hpp"

#include <functional>
#include <optional>
#include <string_view>

#include "context/panel_address.hpp"
#include "context/settings.hpp"
#include "jobs.hpp"
#include "secret_text.hpp"
#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_context.hpp"
#include "shared_signin/signin_dir.hpp"
#include "shared_signin/switch_words.hpp"
#include "signin/watcher.hpp"
#include "window_shell/args.hpp"

namespace qf::signin {
namespace {

namespace ms = morvek::signin;

// The page's answer: the job's boolean, or its result word.
shell::Answer answer_of(const JobResult& result) {
  if (!result) return std::unexpected(std::string(result.error().word()));
  return *result;
}

// Runs a job to its end on this thread; a job that ends without a result is "worker".
JobResult run_job(const std::function<JobResult()>& job) {
  try {
    return job();
  } catch (...) {
    return std::unexpected(ms::SigninError::other(ms::words::kWorker));
  }
}

// Both forget commands: with shared sign-in off it completes at once with false.
JobResult forget_everywhere() {
  if (!ms::shared_signin_enabled()) return false;
  const std::filesystem::path dir = ms::shared_signin_dir();
  return run_job([&dir] { return signin_forget_job(dir); });
}

using SigninJob = JobResult (*)(const std::filesystem::path&, const std::string&);

// mint and share: the same steps with another argument and job.
shell::Answer run_record_command(const shell::CommandInput& call, std::string_view key,
                                 SigninJob job) {
  auto value = shell::args::required_string(call, key);
  if (!value) return std::unexpected(value.error());
  const WipeOnExit wipe(*value);
  if (!context::is_own_panel_page(call.caller)) return std::unexpected(std::string(ms::words::kNo));
  if (!ms::shared_signin_enabled()) return false;
  const std::filesystem::path dir = ms::shared_signin_dir();
  return answer_of(run_job([&] { return job(dir, *value); }));
}

}  // namespace

shell::Outcome morvek_signin_state(const shell::CommandInput& call) {
  if (!context::is_own_panel_page(call.caller)) return std::unexpected(std::string(ms::words::kNo));
  bool signed_in = false;
  if (ms::shared_signin_enabled()) {
    const ms::SigninContext context = ms::make_signin_context(context::kServiceOrigin);
    auto record = ms::read_shared_record(context);
    // A store that cannot be read counts as signed out.
    if (record && record->has_value()) {
      signed_in = true;
      credstore::wipe_secret((*record)->refresh_token);
    }
  }
  return shell::Json{{"signed_in", signed_in}};
}

shell::Outcome morvek_signin_mint(const shell::CommandInput& call) {
  return run_record_command(call, "access", &signin_mint_job);
}

shell::Outcome morvek_signin_share(const shell::CommandInput& call) {
  return run_record_command(call, "ticket", &signin_adopt_job);
}

// Any page that may call it can sign the user out: no own-page check, no window read.
shell::Outcome morvek_signin_forget(const shell::CommandInput&) {
  return answer_of(forget_everywhere());
}

shell::Outcome morvek_signin_forget_here(const shell::CommandInput& call) {
  if (!context::is_own_panel_page(call.caller)) return std::unexpected(std::string(ms::words::kNo));
  const JobResult result = forget_everywhere();
  if (!result) return answer_of(result);
  // This shell's own sign-out is no sign-out elsewhere for its watcher.
  last_seen_signed_out_at().store(ms::read_signed_out_at(ms::shared_signin_dir()));
  ms::signin_log("forget: this app clears its cookies now");
  // Clearing, then the panel page, then the answer: one step, whatever either of the first two
  // gives.
  const bool removed = *result;
  return shell::after_clearing_data(call.window, [removed](shell::WindowControl& window) {
    (void)window.navigate(std::string(context::kPanelUrl));
    return shell::Answer(removed);
  });
}

}  // namespace qf::signin
