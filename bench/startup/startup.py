"""Start-to-page-running time and memory after load: the shell against the bare web view.

Runs inside tests/e2e/run.sh's namespace (bench/startup/run.sh starts it). Each run gets a fresh
HOME; the two programs alternate, and which one goes first alternates too. Time is taken from the
spawn to the arrival of the report that the page's inline script sends as soon as it runs (the
first load has committed by then); memory is read after a short settle from /proc for the whole
process tree (UI process, WebKitWebProcess, WebKitNetworkProcess): the sum of VmRSS, which counts
shared pages once per process, and the sum of Pss, which shares them out.
"""

from __future__ import annotations

import argparse
import os
import shutil
import signal
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "e2e"))

from harness import FakeTools, SessionBus, ShellFactory, TestServer, process_tree  # noqa: E402

PANEL_PATH = "/app/quorafen"
PANEL_URL = "https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2"
BOOT_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>boot</title>
<script>
fetch("/__report?name=boot", {method: "POST", headers: {"Content-Type": "text/plain"},
  body: JSON.stringify({since_origin_ms: performance.now()})});
</script></head><body>boot</body></html>"""


def memory_kib(pids: list[int]) -> tuple[int, int]:
    """(sum of VmRSS, sum of Pss) in KiB."""
    rss = pss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status", encoding="utf-8") as f:
                rss += next((int(line.split()[1]) for line in f if line.startswith("VmRSS:")), 0)
            with open(f"/proc/{pid}/smaps_rollup", encoding="utf-8") as f:
                pss += next((int(line.split()[1]) for line in f if line.startswith("Pss:")), 0)
        except (OSError, StopIteration):
            pass
    return rss, pss


def end(shell) -> None:
    for pid in process_tree(shell.pid):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        shell.wait_exit(10)
    except TimeoutError:
        shell.kill()
        shell.wait_exit(10)
    # The web engine's children may outlive the UI process for a moment.
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and len(process_tree(shell.pid)) > 1:
        time.sleep(0.05)


def one_run(server: TestServer, name: str, binary: str, args: list[str], env: dict[str, str],
            settle: float) -> dict[str, float]:
    base = tempfile.mkdtemp(prefix=f"bench-{name}-")
    bus = SessionBus(os.path.join(base, "bus"))
    try:
        factory = ShellFactory(binary, base, bus, FakeTools(os.path.join(base, "fakebin")))
        before = len(server.reports("boot"))
        started = time.monotonic()
        shell = factory(args, env=env)
        try:
            server.wait_report("boot", timeout=60, index=before)
            elapsed_ms = (time.monotonic() - started) * 1000.0
            time.sleep(settle)
            rss, pss = memory_kib(shell.pids())
            processes = len(shell.pids())
        finally:
            end(shell)
        return {"ms": elapsed_ms, "rss": rss / 1024.0, "pss": pss / 1024.0, "procs": processes}
    finally:
        bus.stop()
        shutil.rmtree(base, ignore_errors=True)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds between the page's report and reading memory")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="extra environment for both programs (e.g. MORVEK_SHARED_SIGNIN=0)")
    options = parser.parse_args()
    build = os.environ["QF_BUILD_DIR"]
    env = dict(item.split("=", 1) for item in options.env)

    candidates = [os.path.join(build, "bench", "startup", "bench_bare_webview"),
                  os.path.join(build, "tests", "e2e", "e2e_bare_webview")]
    bare = next((p for p in candidates if os.access(p, os.X_OK)), None)
    if bare is None:
        print(f"no bare web view in {build}: build bench_bare_webview or e2e_bare_webview")
        return 1
    programs = {"bare": (bare, [PANEL_URL])}
    shell = os.path.join(build, "src", "main", "morvek-quorafen")
    if os.access(shell, os.X_OK):
        programs = {"shell": (shell, []), **programs}  # the shell opens the panel URL itself
    else:
        print(f"{shell} is not built: measuring the bare web view alone")

    server = TestServer(os.environ["QF_E2E_TLS_DIR"]).start(ports=(443,))
    server.page("app.morvek.example", PANEL_PATH, BOOT_PAGE)
    results: dict[str, list[dict[str, float]]] = {name: [] for name in programs}
    order = list(programs)
    try:
        one_run(server, order[-1], *programs[order[-1]], env, options.settle)  # warm the caches
        for index in range(options.runs):
            for name in (order if index % 2 == 0 else list(reversed(order))):
                results[name].append(one_run(server, name, *programs[name], env, options.settle))
    finally:
        server.stop()

    print(f"\n{options.runs} runs each, interleaved; medians")
    print(f"{'program':8} {'start→page ms':>14} {'RSS MiB':>9} {'PSS MiB':>9} {'processes':>9}")
    medians = {}
    for name, runs in results.items():
        medians[name] = {key: statistics.median(r[key] for r in runs)
                         for key in ("ms", "rss", "pss", "procs")}
        m = medians[name]
        print(f"{name:8} {m['ms']:14.1f} {m['rss']:9.1f} {m['pss']:9.1f} {m['procs']:9.0f}")
    if "shell" in medians:
        s, b = medians["shell"], medians["bare"]
        print(f"ratio shell/bare: start {s['ms'] / b['ms']:.2f}, RSS {s['rss'] / b['rss']:.2f}, "
              f"PSS {s['pss'] / b['pss']:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
