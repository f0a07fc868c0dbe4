#!/usr/bin/env bash
# Runs a benchmark's Python driver inside the end-to-end suite's private namespace (its hosts,
# test CA and display), as the benchmarks' run.sh scripts do.
#
#   bench/in-namespace.sh DRIVER.py [--build-dir DIR] [driver arguments...]
#
# DIR defaults to QF_BUILD_DIR, else build/dev (tests/e2e/run.sh decides).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
driver=$1
shift
build=()
if [ "${1:-}" = "--build-dir" ]; then
  build=(--build-dir "$2")
  shift 2
fi
exec "$repo/tests/e2e/run.sh" "${build[@]}" --exec /usr/bin/python3 "$driver" "$@"
