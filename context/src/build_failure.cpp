/*
 * Prints the reason to standard error and aborts, so callers need no error path.
 */
#include "build_failure.hpp"

#include <cstdio>
#include <cstdlib>

namespace qf::context {

void fail_build(std::string_view message) {
  // A string_view need not end in a null character, so its length is passed as the precision.
  std::fprintf(stderr, "application context: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::abort();
}

}  // namespace qf::context
