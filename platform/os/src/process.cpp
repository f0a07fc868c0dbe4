// Child processes through GSubprocess: arguments one by one, no shell in between. GLib watches
// every child it starts and reaps it, so a child that is not waited for leaves no zombie.
#include "os/process.hpp"

#include <gio/gio.h>

#include <memory>

namespace qf::os {

namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

GSubprocessFlags flags_for(StdioSetup stdio) {
  unsigned flags = G_SUBPROCESS_FLAGS_NONE;
  // Without a flag GLib connects standard input to /dev/null.
  if (stdio.in == Stdio::kInherit) flags |= G_SUBPROCESS_FLAGS_STDIN_INHERIT;
  if (stdio.out == Stdio::kDiscard) flags |= G_SUBPROCESS_FLAGS_STDOUT_SILENCE;
  if (stdio.err == Stdio::kDiscard) flags |= G_SUBPROCESS_FLAGS_STDERR_SILENCE;
  return static_cast<GSubprocessFlags>(flags);
}

std::expected<GObjectPtr<GSubprocess>, std::string> start(const std::vector<std::string>& argv,
                                                          GSubprocessFlags flags) {
  if (argv.empty()) return std::unexpected(std::string("No program to run"));
  std::vector<const gchar*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const auto& arg : argv) pointers.push_back(arg.c_str());
  pointers.push_back(nullptr);

  GError* raw_error = nullptr;
  GSubprocess* process = g_subprocess_newv(pointers.data(), flags, &raw_error);
  if (process == nullptr) {
    GErrorPtr error(raw_error);
    return std::unexpected(std::string(error ? error->message : "Failed to start the process"));
  }
  return GObjectPtr<GSubprocess>(process);
}

int exit_code_of(GSubprocess* process) {
  return g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
}

// The state of one captured run, driven by a private main context.
struct CaptureRun {
  GSubprocess* process = nullptr;
  GCancellable* cancellable = nullptr;
  bool finished = false;
  GBytesPtr out;
};

void on_communicated(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<CaptureRun*>(data);
  GBytes* out = nullptr;
  GError* raw_error = nullptr;
  g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &out, nullptr, &raw_error);
  GErrorPtr error(raw_error);
  run->out.reset(out);
  run->finished = true;
}

gboolean on_time_limit(gpointer data) {
  auto* run = static_cast<CaptureRun*>(data);
  g_subprocess_force_exit(run->process);
  // A grandchild may still hold the pipe open: stop reading as well.
  g_cancellable_cancel(run->cancellable);
  return G_SOURCE_REMOVE;
}

}  // namespace

std::expected<Captured, std::string> run_captured(const std::vector<std::string>& argv,
                                                  std::chrono::milliseconds limit) {
  auto process = start(argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                           G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  if (!process) return std::unexpected(process.error());

  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  CaptureRun run{process->get(), cancellable.get(), false, nullptr};

  g_subprocess_communicate_async(process->get(), nullptr, cancellable.get(), on_communicated, &run);
  const auto limit_ms = limit.count() < 0 ? 0 : limit.count();
  GSource* timer = g_timeout_source_new(static_cast<guint>(limit_ms));
  g_source_set_callback(timer, on_time_limit, &run, nullptr);
  g_source_attach(timer, context);
  while (!run.finished) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);

  g_subprocess_wait(process->get(), nullptr, nullptr);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);

  Captured captured;
  if (run.out) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(run.out.get(), &size));
    if (bytes != nullptr) captured.out.assign(bytes, size);
  }
  captured.exit_code = exit_code_of(process->get());
  return captured;
}

std::expected<int, std::string> run_and_wait(const std::vector<std::string>& argv,
                                             StdioSetup stdio) {
  auto process = start(argv, flags_for(stdio));
  if (!process) return std::unexpected(process.error());
  GError* raw_error = nullptr;
  if (!g_subprocess_wait(process->get(), nullptr, &raw_error)) {
    GErrorPtr error(raw_error);
    return std::unexpected(std::string(error ? error->message : "Waiting for the process failed"));
  }
  return exit_code_of(process->get());
}

std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv,
                                                StdioSetup stdio) {
  auto process = start(argv, flags_for(stdio));
  if (!process) return std::unexpected(process.error());
  // Dropping our reference is enough: GLib's child watch keeps the process object until the
  // child has ended and reaps it.
  return {};
}

}  // namespace qf::os
