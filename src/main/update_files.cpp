#include "main/update_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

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

// Owns one file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  // Closes now, so that a failing close is seen.
  [[nodiscard]] bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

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
  const std::filesystem::path parent(temp_dir);
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) return std::unexpected(error.message());
  const std::string dir = (parent / kDownloadDirName).string();

  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(last_error());
  // The temporary directory is shared: take the directory only when it is ours alone. Opening it
  // without following a link and checking the open directory leaves no gap to swap it in between.
  Fd handle(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!handle.valid()) {
    // A symbolic link gives ELOOP or, with O_DIRECTORY, ENOTDIR.
    return std::unexpected(last_error());
  }
  struct stat info {};
  if (::fstat(handle.get(), &info) != 0) return std::unexpected(last_error());
  if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::unexpected(os::error_text(EACCES));
  }
  return dir;
}

std::expected<void, std::string> create_empty_file(const std::string& path) {
  Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return std::unexpected(last_error());
  if (!file.close()) return std::unexpected(last_error());
  return {};
}

std::expected<void, std::string> append_to_file(const std::string& path,
                                                std::span<const unsigned char> bytes) {
  Fd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return std::unexpected(last_error());
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  // A full disk can show first at close on some file systems.
  if (!file.close()) return std::unexpected(last_error());
  return {};
}

std::expected<std::uint64_t, std::string> file_length(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::unexpected(last_error());
  if (!S_ISREG(info.st_mode)) return std::unexpected(os::error_text(EINVAL));
  return static_cast<std::uint64_t>(info.st_size);
}

std::expected<void, std::string> make_owner_executable(const std::string& path) {
  Fd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return std::unexpected(last_error());
  if (::fchmod(file.get(), 0700) != 0) return std::unexpected(last_error());
  return {};
}

}  // namespace qf::app
