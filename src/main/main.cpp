// The program's entry: sign-in switches, environment, Start URL, product title, then the window
// shell's event loop on this thread.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "main/dispatcher.hpp"
#include "main/product_title.hpp"
#include "main/setup.hpp"
#include "main/shell_config.hpp"
#include "main/start_url.hpp"
#include "os/os.hpp"
#include "signin/switches.hpp"
#include "window_shell/app.hpp"

namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

[[noreturn]] void fail_fast(const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  std::abort();
}

struct ContextBuild {
  std::optional<qf::context::AppContext> context;
};

void* build_context(void* data) {
  auto* build = static_cast<ContextBuild*>(data);
  try {
    build->context = qf::context::build_app_context(qf::context::embedded_assets());
  } catch (const std::exception& error) {
    fail_fast(std::string("unable to build the application context: ") + error.what());
  }
  return nullptr;
}

// The context is built on a thread of its own with a large stack; this thread waits for it.
qf::context::AppContext build_context_on_large_stack() {
  ContextBuild build;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread{};
  if (status == 0) status = pthread_create(&thread, &attributes, build_context, &build);
  pthread_attr_destroy(&attributes);
  if (status != 0) {
    fail_fast("unable to create thread with 8MiB stack: " + qf::os::error_text(status));
  }
  pthread_join(thread, nullptr);
  if (!build.context) fail_fast("unable to build the application context");
  return std::move(*build.context);
}

int run(std::vector<std::string> args) {
  if (const auto code = qf::signin::run_signin_switches(args)) return *code;

  // Before GTK or WebKit is touched.
  qf::os::set_env_default("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  qf::os::set_env_default("WEBKIT_DISABLE_COMPOSITING_MODE", "1");

  qf::app::SetupInputs inputs;
  inputs.start_url = qf::app::choose_start_url(args);
  inputs.title = qf::app::product_title();

  const qf::context::AppContext context = build_context_on_large_stack();
  inputs.installer_key = {context.publisher, context.identifier, context.product_name};

  qf::shell::Shell shell(qf::app::shell_config(context));
  qf::app::AppServices services{shell.app(), {}};
  shell.set_command_handler(qf::app::command_handler(services));
  shell.set_setup([inputs = std::move(inputs)](qf::shell::App& app) {
    return qf::app::run_setup(app, inputs);
  });
  return shell.run();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // A process may be started with no arguments at all, not even its own path.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return run(std::move(args));
  } catch (const std::exception& error) {
    fail_fast(std::string("error while running morvek desktop shell: ") + error.what());
  }
}
