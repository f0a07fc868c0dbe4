#!/usr/bin/env bash
# Self-update throughput, run on purpose (not in CI): bytes page -> disk through the shell's
# morvek_update_chunk against a bare web view that decodes and appends the same Base64 natively,
# interleaved in one run inside the end-to-end suite's private namespace.
#
#   bench/update/run.sh [--build-dir DIR] [--runs N] [--chunks N]
#
# DIR (default QF_BUILD_DIR, else build/dev) needs morvek-quorafen and bench_update_bare_sink
# (QF_BUILD_BENCH=ON).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$here/../in-namespace.sh" "$here/throughput.py" "$@"
