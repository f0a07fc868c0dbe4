// Environment variables, the process and user ids and the system's error texts.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os/os.hpp"

namespace qf::os {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void set_env_default(const char* name, const char* value) {
  // overwrite = 0 keeps a present variable, also an empty one.
  ::setenv(name, value, 0);
}

std::uint32_t process_id() {
  return static_cast<std::uint32_t>(::getpid());
}

std::uint32_t user_id() {
  return static_cast<std::uint32_t>(::geteuid());
}

std::string error_text(int errnum) {
  char buffer[256] = {};
  // The GNU strerror_r returns the text, which may or may not live in buffer.
  const char* text = ::strerror_r(errnum, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : std::string("Unknown error");
}

}  // namespace qf::os
