// The self-update page commands: begin a download, append chunks, start the installer and end
// the program shortly after so that the installer can replace it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "main/commands.hpp"
#include "main/update_decoder.hpp"
#include "main/update_files.hpp"
#include "main/update_progress.hpp"
#include "main/update_slot.hpp"
#include "os/os.hpp"
#include "os/process.hpp"
#include "window_shell/args.hpp"

namespace qf::app {

namespace {

constexpr auto kExitDelay = std::chrono::milliseconds(900);
constexpr const char* kNoDownload = "no download in progress";
constexpr const char* kIncomplete = "incomplete download";

[[noreturn]] void broken_invariant(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

UpdateSlot& slot_of(shell::Invocation& call) {
  auto* slot = call.app.state<UpdateSlot>();
  if (slot == nullptr) broken_invariant("update download state is not registered");
  return *slot;
}

std::vector<std::string> installer_command(InstallerKind kind, const std::string& path) {
  switch (kind) {
    case InstallerKind::kExe:
    case InstallerKind::kMsi:
      // `start` takes the window title first: the empty argument.
      return {"cmd", "/C", "start", "", path, "/S", "/UPDATE", "/R"};
    case InstallerKind::kAppImage:
      return {path};
    case InstallerKind::kDeb:
      return {"xdg-open", path};
  }
  return {"xdg-open", path};
}

std::expected<void, std::string> start_installer(const std::string& path) {
  const auto name = std::filesystem::path(path).filename().string();
  const auto kind = installer_kind_of(name).value_or(InstallerKind::kDeb);
  if (kind == InstallerKind::kAppImage) {
    if (auto executable = make_owner_executable(path); !executable) return executable;
  }
  return os::spawn_detached(installer_command(kind, path),
                            {os::Stdio::kInherit, os::Stdio::kDiscard, os::Stdio::kDiscard});
}

// Ends the program after an installer start, so that the installer can replace it.
void exit_after_installer_start(shell::App app) {
  std::this_thread::sleep_for(kExitDelay);
  if (app.exit(0)) return;
  // The event loop is gone: end the process here.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

void start_exit_thread(const shell::App& app) {
  try {
    std::thread(exit_after_installer_start, app).detach();
  } catch (const std::system_error&) {
    broken_invariant("cannot start the exit thread after the installer start");
  }
}

}  // namespace

void morvek_update_begin(shell::Invocation call) {
  auto filename = shell::args::required_string(call, "filename");
  if (!filename) return call.responder.reject(filename.error());
  auto total = shell::args::optional_unsigned(call, "total");
  if (!total) return call.responder.reject(total.error());

  auto name = filter_installer_name(*filename);
  if (!name) return call.responder.reject(name.error());
  auto dir = prepare_download_dir(os::temp_dir());
  if (!dir) return call.responder.reject(dir.error());
  const std::string path = (std::filesystem::path(*dir) / *name).string();
  if (auto created = create_empty_file(path); !created) {
    return call.responder.reject(created.error());
  }

  auto& slot = slot_of(call);
  {
    std::lock_guard lock(slot.mutex);
    slot.fields = {path, total->value_or(0), 0};
  }
  call.responder.resolve(path);
}

void morvek_update_chunk(shell::Invocation call) {
  auto data = shell::args::required_string(call, "data");
  if (!data) return call.responder.reject(data.error());
  auto chunk = decode_chunk(*data);
  if (!chunk) return call.responder.reject(std::string(chunk.error()));

  auto& slot = slot_of(call);
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  {
    std::lock_guard lock(slot.mutex);
    if (!slot.fields.path) return call.responder.reject(kNoDownload);
    if (auto appended = append_to_file(*slot.fields.path, chunk->view()); !appended) {
      return call.responder.reject(appended.error());
    }
    slot.fields.received += chunk->size;
    received = slot.fields.received;
    total = slot.fields.total;
  }
  // Nobody can act on a lost progress event: the next chunk sends a newer one.
  (void)call.app.emit_ordered(kUpdateProgressEvent, progress_payload(received, total));
  call.responder.resolve(nullptr);
}

void morvek_update_install(shell::Invocation call) {
  auto& slot = slot_of(call);
  UpdateSlot::Fields fields;
  {
    std::lock_guard lock(slot.mutex);
    fields = slot.fields;
  }
  if (!fields.path) return call.responder.reject(kNoDownload);
  const std::string& path = *fields.path;

  auto length = file_length(path);
  if (!length || *length == 0 || *length != fields.received) {
    return call.responder.reject(kIncomplete);
  }
  if (fields.total != 0 && fields.total != fields.received) {
    return call.responder.reject("size mismatch");
  }
  if (auto started = start_installer(path); !started) {
    return call.responder.reject("Failed to start installer: " + started.error());
  }
  start_exit_thread(call.app);
  call.responder.resolve(path);
}

}  // namespace qf::app
