"""Round trip of one page command: the shell's morvek_app_ready against a bare script message with
reply, side by side in one run.

Runs inside tests/e2e/run.sh's namespace (bench/commands/run.sh starts it). Both programs load the
same page from the local HTTPS server as the panel URL; the page makes sequential calls (the next
one starts when the previous answer has arrived), after a warm-up, in batches, and reports the
median time per call of its batches. Launches alternate between the programs, each with a fresh
HOME.
"""

from __future__ import annotations

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "e2e"))

from harness import FakeTools, SessionBus, ShellFactory, TestServer  # noqa: E402

PANEL_PATH = "/app/quorafen"
PANEL_URL = "https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2"
PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>round trip</title></head><body>
<script>
(async () => {
  const shell = window.__MORVEK_SHELL__;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const bare = handlers && handlers.bareReply;
  const call = shell ? () => shell.invoke("morvek_app_ready", {})
                     : () => bare.postMessage({cmd: "morvek_app_ready", args: {}});
  const params = new URLSearchParams(location.search);
  const calls = Number(params.get("calls") || 2000), batches = 7;
  const outcome = {mode: shell ? "shell" : "bare", answer: null, batches: []};
  try {
    outcome.answer = await call();
    for (let i = 0; i < 300; i++) await call();
    for (let b = 0; b < batches; b++) {
      const start = performance.now();
      for (let i = 0; i < calls; i++) await call();
      outcome.batches.push((performance.now() - start) * 1000 / calls);
    }
  } catch (e) {
    outcome.error = String(e);
  }
  await fetch("/__report?name=roundtrip", {method: "POST", headers: {"Content-Type": "text/plain"},
                                           body: JSON.stringify(outcome)});
})();
</script></body></html>"""


def one_launch(server: TestServer, binary: str, args: list[str], index: int) -> dict:
    base = tempfile.mkdtemp(prefix="bench-roundtrip-")
    bus = SessionBus(os.path.join(base, "bus"))
    try:
        factory = ShellFactory(binary, base, bus, FakeTools(os.path.join(base, "fakebin")))
        shell = factory(args, env={"MORVEK_SHARED_SIGNIN": "0"})
        try:
            return server.wait_report("roundtrip", timeout=300, index=index)
        finally:
            shell.stop()
    finally:
        bus.stop()
        shutil.rmtree(base, ignore_errors=True)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--launches", type=int, default=4, help="launches of each program")
    parser.add_argument("--calls", type=int, default=2000, help="calls per batch")
    options = parser.parse_args()
    build = os.environ["QF_BUILD_DIR"]
    shell = os.path.join(build, "src", "main", "morvek-quorafen")
    bare = os.path.join(build, "bench", "commands", "bench_bare_reply")
    for path in (shell, bare):
        if not os.access(path, os.X_OK):
            print(f"{path} is not built (configure with -DQF_BUILD_BENCH=ON)")
            return 1
    # A same-host https address is the shell's start URL; the page reads the batch size from it.
    url = f"{PANEL_URL}&calls={options.calls}"
    programs = {"shell": (shell, [url]), "bare": (bare, [url])}

    server = TestServer(os.environ["QF_E2E_TLS_DIR"]).start(ports=(443,))
    server.page("app.morvek.example", PANEL_PATH, PAGE)
    per_call: dict[str, list[float]] = {name: [] for name in programs}
    reports = 0
    try:
        for launch in range(options.launches):
            order = list(programs) if launch % 2 == 0 else list(reversed(programs))
            for name in order:
                outcome = one_launch(server, *programs[name], reports)
                reports += 1
                if outcome.get("error") or outcome["mode"] != name:
                    print(f"{name}: {outcome}")
                    return 1
                per_call[name].extend(outcome["batches"])
    finally:
        server.stop()

    print(f"\n{options.launches} launches each, 7 batches of {options.calls} sequential calls")
    print(f"{'program':8} {'median us/call':>15} {'min':>8} {'max':>8}")
    for name, values in per_call.items():
        print(f"{name:8} {statistics.median(values):15.1f} {min(values):8.1f} {max(values):8.1f}")
    ratio = statistics.median(per_call["shell"]) / statistics.median(per_call["bare"])
    print(f"ratio shell/bare: {ratio:.2f} (goal at most 1.2)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
