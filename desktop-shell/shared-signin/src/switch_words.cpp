#include "shared_signin/switch_words.hpp"

#include <cstdio>
#include <string>

#include "os/os.hpp"
#include "shared_signin/unicode_text.hpp"

namespace morvek::signin {

bool shared_signin_enabled() {
  const auto value = qf::os::env("MORVEK_SHARED_SIGNIN");
  if (!value) {
    return true;
  }
  const auto trimmed = trim_white_space(*value);
  return !(trimmed && *trimmed == "0");
}

void signin_log(std::string_view message) {
  std::string line = "[morvek-signin] ";
  line.append(message);
  line.push_back('\n');
  // A process without standard error loses the line; that is no error.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace morvek::signin
