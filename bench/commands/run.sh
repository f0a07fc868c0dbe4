#!/usr/bin/env bash
# Command round-trip benchmark, run on purpose (not in CI): morvek_app_ready through the shell's
# whole command path against a bare WebKit script message with reply, both from the same local
# HTTPS page, inside the end-to-end suite's private namespace.
#
#   bench/commands/run.sh [--build-dir DIR] [--launches N] [--calls N]
#
# DIR defaults to QF_BUILD_DIR, else build/dev; it needs morvek-quorafen and bench_bare_reply
# (QF_BUILD_BENCH=ON).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build_dir=${QF_BUILD_DIR:-$repo/build/dev}
if [ "${1:-}" = "--build-dir" ]; then
  build_dir=$2
  shift 2
fi
exec "$repo/tests/e2e/run.sh" --build-dir "$build_dir" --exec /usr/bin/python3 "$here/roundtrip.py" "$@"
