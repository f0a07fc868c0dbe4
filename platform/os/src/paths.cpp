// Directories and the running program's file.
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "os/os.hpp"

namespace qf::os {

std::string temp_dir() {
  return std::string(g_get_tmp_dir());
}

std::expected<std::string, std::string> current_exe() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::unexpected(error_text(errno));
    const auto used = static_cast<std::size_t>(length);
    if (used < buffer.size()) return std::string(buffer.data(), used);
    // The link text may have been cut: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace qf::os
