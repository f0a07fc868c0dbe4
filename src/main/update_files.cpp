#include "main/update_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "os/files.hpp"
#include "os/os.hpp"

namespace qf::app {

namespace {

constexpr std::size_t kMaxNameLength = 128;

struct Ending {
  std::string_view text;
  InstallerKind kind;
};
constexpr std::array<Ending, 4> kEndings{{{".exe", InstallerKind::kExe},
                                          {".msi", InstallerKind::kMsi},
                                          {".appimage", InstallerKind::kAppImage},
                                          {".deb", InstallerKind::kDeb}}};

bool is_kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string last_error() {
  return os::error_text(errno);
}

}  // namespace

std::optional<InstallerKind> installer_kind_of(std::string_view file_name) {
  for (const auto& ending : kEndings) {
    if (file_name.size() < ending.text.size()) continue;
    const auto tail = file_name.substr(file_name.size() - ending.text.size());
    bool same = true;
    for (std::size_t i = 0; i < tail.size() && same; ++i)
      same = ascii_lower(tail[i]) == ending.text[i];
    if (same) return ending.kind;
  }
  return std::nullopt;
}

std::expected<std::string, std::string> filter_installer_name(std::string_view filename) {
  const auto slash = filename.find_last_of("/\\");
  const auto last_part = slash == std::string_view::npos ? filename : filename.substr(slash + 1);
  std::string name;
  name.reserve(last_part.size());
  for (char c : last_part) {
    if (is_kept(c)) name.push_back(c);
  }
  const auto first = name.find_first_not_of('.');
  if (first == std::string::npos) {
    name.clear();
  } else {
    name = name.substr(first, name.find_last_not_of('.') - first + 1);
  }
  if (name.empty() || name.size() > kMaxNameLength) {
    return std::unexpected(std::string("bad installer name"));
  }
  if (!installer_kind_of(name)) return std::unexpected(std::string("unsupported installer kind"));
  return name;
}

std::expected<std::string, std::string> prepare_download_dir(const std::string& temp_dir) {
  const std::string name = std::string(kDownloadDirName) + "-" + std::to_string(os::user_id());
  const std::string dir = (std::filesystem::path(temp_dir) / name).string();
  // The temporary directory is shared: the per-user name may have been taken by someone else
  // first. Then this download goes to a fresh directory that nobody else can have made.
  if (os::open_private_dir(dir, os::LoosePermissions::kRefuse)) return dir;
  auto fresh = os::make_private_temp_dir(temp_dir, name + "-");
  if (!fresh) return std::unexpected(os::error_text(fresh.error()));
  return std::move(*fresh);
}

std::expected<void, std::string> create_empty_file(const std::string& path) {
  os::UniqueFd file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return std::unexpected(last_error());
  if (auto closed = file.close(); !closed) return std::unexpected(os::error_text(closed.error()));
  return {};
}

std::expected<void, std::string> append_to_file(const std::string& path,
                                                std::span<const unsigned char> bytes) {
  os::UniqueFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return std::unexpected(last_error());
  if (auto written = os::write_all(file.get(), bytes); !written) {
    return std::unexpected(os::error_text(written.error()));
  }
  // A full disk can show first at close on some file systems.
  if (auto closed = file.close(); !closed) return std::unexpected(os::error_text(closed.error()));
  return {};
}

std::expected<std::uint64_t, std::string> file_length(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::unexpected(last_error());
  if (!S_ISREG(info.st_mode)) return std::unexpected(os::error_text(EINVAL));
  return static_cast<std::uint64_t>(info.st_size);
}

std::expected<void, std::string> make_owner_executable(const std::string& path) {
  os::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return std::unexpected(last_error());
  if (::fchmod(file.get(), 0700) != 0) return std::unexpected(last_error());
  return {};
}

}  // namespace qf::app
