#include "shared_signin/sign_out.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>

#include "os/files.hpp"
#include "shared_signin/device_lock.hpp"
#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_dir.hpp"

namespace morvek::signin {
namespace {

// Always greater than the value it replaces, even with the clock set back.
std::int64_t next_marker_value(std::int64_t now, std::int64_t present) {
  if (present == std::numeric_limits<std::int64_t>::max()) {
    return present;
  }
  return std::max(now, present + 1);
}

// Written in place (no temporary file); every failure is ignored.
void raise_signed_out_marker(const std::filesystem::path& dir) {
  const auto handle = create_signin_dir(dir);
  if (!handle) {
    return;
  }
  const std::int64_t value = next_marker_value(now_millis(), read_signed_out_at(*handle));
  const qf::os::UniqueFd file(::openat(handle->get(), std::string(kMarkerFileName).c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                       0600));
  if (file.valid()) {
    static_cast<void>(qf::os::write_all(file.get(), std::to_string(value) + "\n"));
  }
}

}  // namespace

std::expected<bool, SigninError> sign_out_everywhere(const SigninContext& context) {
  // Held until the end of this scope: across the logout and the marker's writing.
  auto lock = acquire_device_lock(context.dir, context.lock_wait);
  if (!lock) {
    return std::unexpected(SigninError::busy());
  }
  auto record = read_shared_record(context);
  if (!record) {
    return std::unexpected(SigninError::no_vault());
  }
  const bool found = record->has_value();
  if (found && context.client) {
    // Best effort: the answer is dropped and a failure ignored.
    logout_everywhere(*context.client, context.service_origin, (*record)->refresh_token);
  }
  if (!delete_shared_record(context)) {
    return std::unexpected(SigninError::no_vault());
  }
  raise_signed_out_marker(context.dir);
  return found;
}

}  // namespace morvek::signin
