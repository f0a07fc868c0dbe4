#include "signin/commands.hpp"

#include <functional>
#include <optional>
#include <string_view>

#include "context/panel_address.hpp"
#include "context/settings.hpp"
#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_context.hpp"
#include "shared_signin/signin_dir.hpp"
#include "shared_signin/switch_words.hpp"
#include "signin/jobs.hpp"
#include "signin/secret_text.hpp"
#include "signin/watcher.hpp"
#include "window_shell/args.hpp"

namespace qf::signin {
namespace {

namespace ms = morvek::signin;

using JobDone = std::function<void(JobResult)>;

// Runs the job on the blocking pool and hands its result to `done` on a worker thread; no worker
// waits meanwhile. A job that ends without a result is "worker".
void run_job(shell::Runtime& runtime, std::function<JobResult()> job, JobDone done) {
  runtime.spawn_blocking_then<JobResult>(
      std::move(job), [done = std::move(done)](std::optional<JobResult> result) {
        if (!result) {
          done(std::unexpected(ms::SigninError::other(ms::words::kWorker)));
          return;
        }
        done(std::move(*result));
      });
}

// Both forget commands: with shared sign-in off it completes at once with false.
void spawn_forget_job(shell::Runtime& runtime, JobDone done) {
  if (!ms::shared_signin_enabled()) {
    done(false);
    return;
  }
  std::filesystem::path dir = ms::shared_signin_dir();
  run_job(
      runtime, [dir = std::move(dir)] { return signin_forget_job(dir); }, std::move(done));
}

// Answers the page with the job's boolean or its result word.
JobDone answer_with(shell::Responder responder) {
  return [responder](JobResult result) mutable {
    if (!result) {
      responder.reject(std::string(result.error().word()));
      return;
    }
    responder.resolve(*result);
  };
}

using SigninJob = JobResult (*)(const std::filesystem::path&, const std::string&);

// mint and share: the same steps with another argument and job.
void run_record_command(shell::Invocation call, std::string_view key, SigninJob job) {
  auto value = shell::args::required_string(call, key);
  if (!value) {
    call.responder.reject(value.error());
    return;
  }
  if (!context::is_own_panel_page(call)) {
    call.responder.reject(std::string(ms::words::kNo));
    return;
  }
  if (!ms::shared_signin_enabled()) {
    call.responder.resolve(false);
    return;
  }
  std::filesystem::path dir = ms::shared_signin_dir();
  run_job(
      call.app.runtime(),
      [dir = std::move(dir), text = std::move(*value), job]() mutable {
        const WipeOnExit wipe(text);
        return job(dir, text);
      },
      answer_with(call.responder));
}

}  // namespace

void morvek_signin_state(shell::Invocation call) {
  if (!context::is_own_panel_page(call)) {
    call.responder.reject(std::string(ms::words::kNo));
    return;
  }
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
  call.responder.resolve(shell::Json{{"signed_in", signed_in}});
}

void morvek_signin_mint(shell::Invocation call) {
  run_record_command(std::move(call), "access", &signin_mint_job);
}

void morvek_signin_share(shell::Invocation call) {
  run_record_command(std::move(call), "ticket", &signin_adopt_job);
}

// Any page that may call it can sign the user out: no own-page check, no window read.
void morvek_signin_forget(shell::Invocation call) {
  spawn_forget_job(call.app.runtime(), answer_with(call.responder));
}

void morvek_signin_forget_here(shell::Invocation call) {
  if (!context::is_own_panel_page(call)) {
    call.responder.reject(std::string(ms::words::kNo));
    return;
  }
  shell::Window window = call.window;
  shell::Responder responder = call.responder;
  spawn_forget_job(call.app.runtime(), [window, responder](JobResult result) mutable {
    if (!result) {
      responder.reject(std::string(result.error().word()));
      return;
    }
    // This shell's own sign-out is no sign-out elsewhere for its watcher.
    last_seen_signed_out_at().store(ms::read_signed_out_at(ms::shared_signin_dir()));
    ms::signin_log("forget: this app clears its cookies now");
    (void)window.clear_browsing_data();  // waits until cleared; a failure is ignored
    (void)window.navigate(std::string(context::kPanelUrl));
    responder.resolve(*result);
  });
}

}  // namespace qf::signin
