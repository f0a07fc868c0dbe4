// The self-update page commands: begin a download, append chunks, start the installer and end
// the program shortly after so that the installer can replace it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "context/panel_address.hpp"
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

// The installer runs unchecked, so only the application's own page may hand it over.
constexpr const char* kNotOwnPage = "update: not the application's own page";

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

shell::Outcome morvek_update_begin(const shell::CommandInput& call, AppServices& services) {
  auto filename = shell::args::required_string(call, "filename");
  if (!filename) return std::unexpected(filename.error());
  auto total = shell::args::optional_unsigned(call, "total");
  if (!total) return std::unexpected(total.error());
  if (!context::is_own_panel_page(call.caller)) return std::unexpected(std::string(kNotOwnPage));

  auto name = filter_installer_name(*filename);
  if (!name) return std::unexpected(name.error());
  auto dir = prepare_download_dir(os::temp_dir());
  if (!dir) return std::unexpected(dir.error());
  const std::string path = (std::filesystem::path(*dir) / *name).string();
  if (auto created = create_empty_file(path); !created) return std::unexpected(created.error());

  UpdateSlot& slot = services.update;
  {
    std::lock_guard lock(slot.mutex);
    slot.fields = {path, total->value_or(0), 0};
  }
  return path;
}

shell::Outcome morvek_update_chunk(const shell::CommandInput& call, AppServices& services) {
  auto data = shell::args::required_string(call, "data");
  if (!data) return std::unexpected(data.error());
  if (!context::is_own_panel_page(call.caller)) return std::unexpected(std::string(kNotOwnPage));
  auto chunk = decode_chunk(*data);
  if (!chunk) return std::unexpected(std::string(chunk.error()));

  UpdateSlot& slot = services.update;
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  {
    std::lock_guard lock(slot.mutex);
    if (!slot.fields.path) return std::unexpected(std::string(kNoDownload));
    if (auto appended = append_to_file(*slot.fields.path, chunk->view()); !appended) {
      return std::unexpected(appended.error());
    }
    slot.fields.received += chunk->size;
    received = slot.fields.received;
    total = slot.fields.total;
  }
  // Nobody can act on a lost progress event: the next chunk sends a newer one.
  (void)services.app.emit_ordered(kUpdateProgressEvent, progress_payload(received, total));
  return nullptr;
}

shell::Outcome morvek_update_install(const shell::CommandInput& call, AppServices& services) {
  if (!context::is_own_panel_page(call.caller)) return std::unexpected(std::string(kNotOwnPage));
  UpdateSlot& slot = services.update;
  UpdateSlot::Fields fields;
  {
    std::lock_guard lock(slot.mutex);
    fields = slot.fields;
  }
  if (!fields.path) return std::unexpected(std::string(kNoDownload));
  const std::string& path = *fields.path;

  auto length = file_length(path);
  if (!length || *length == 0 || *length != fields.received) {
    return std::unexpected(std::string(kIncomplete));
  }
  if (fields.total != 0 && fields.total != fields.received) {
    return std::unexpected(std::string("size mismatch"));
  }
  if (auto started = start_installer(path); !started) {
    return std::unexpected("Failed to start installer: " + started.error());
  }
  start_exit_thread(services.app);
  return path;
}

}  // namespace qf::app
