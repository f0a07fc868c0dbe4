#!/usr/bin/env bash
# Runs the end-to-end suite inside a private network, mount and process namespace made for this run:
# the compiled-in hosts resolve to 127.0.0.1, a throwaway test CA is in the system trust bundle, and
# an Xvfb display with openbox is private to the run. Everything ends with the namespace.
#
#   tests/e2e/run.sh [--build-dir DIR] [pytest arguments...]
#   tests/e2e/run.sh [--build-dir DIR] --exec COMMAND [ARGUMENTS...]
#
# The build directory (the one holding src/main/morvek-quorafen) comes from --build-dir, else from
# QF_BUILD_DIR, else build/dev. Needs root (unshare), as CI is.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

build_dir=${QF_BUILD_DIR:-$repo/build/dev}
if [ "${1:-}" = "--build-dir" ]; then
  [ $# -ge 2 ] || { echo "run.sh: --build-dir needs a directory" >&2; exit 64; }
  build_dir=$2
  shift 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "run.sh: the end-to-end suite makes its own namespaces and needs root" >&2
  exit 1
fi
QF_BUILD_DIR=$(realpath -m "$build_dir")
export QF_BUILD_DIR

exec unshare --mount --net --pid --fork --kill-child --mount-proc --propagation private \
  "$here/harness/namespace.sh" "$@"
