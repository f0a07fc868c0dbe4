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
exec "$here/../in-namespace.sh" "$here/roundtrip.py" "$@"
