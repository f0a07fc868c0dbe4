#!/usr/bin/env bash
# Startup benchmark, run on purpose (not in CI): the shell against the bare web view, interleaved,
# inside the end-to-end suite's private namespace, both opening the same local HTTPS page.
#
#   bench/startup/run.sh [--build-dir DIR] [--runs N] [--settle SECONDS] [--env NAME=VALUE]...
#
# DIR defaults to QF_BUILD_DIR, else build/dev. The bare program is bench_bare_webview
# (QF_BUILD_BENCH=ON) or, failing that, the end-to-end suite's e2e_bare_webview.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$here/../in-namespace.sh" "$here/startup.py" "$@"
