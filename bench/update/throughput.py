"""Bytes page -> disk in 1 MiB chunks: the shell's morvek_update_chunk against a bare web view's
native decode-and-append of the same Base64 text. Goal: the shell at 0.8x the bare rate or better.

Runs inside tests/e2e/run.sh's namespace (bench/update/run.sh starts it). The page encodes every
chunk before the clock starts, so only the trip to disk is timed: page call, decode, append,
answer. The two programs alternate, and which one goes first alternates too."""

from __future__ import annotations

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "e2e"))

from harness import PANEL_PATH, PANEL_URL, FakeTools, SessionBus, ShellFactory, TestServer, page  # noqa: E402

MiB = 1024 * 1024
SCRIPT = """
const MiB = 1048576, chunks = %(chunks)d;
const texts = [];
for (let i = 0; i < chunks; i++) {
  const bytes = new Uint8Array(MiB);
  for (let j = 0; j < 256; j++) bytes[j] = (j * 31 + i * 7) & 0xff;
  for (let filled = 256; filled < MiB; filled *= 2) bytes.copyWithin(filled, 0, filled);
  let binary = "";
  for (let at = 0; at < MiB; at += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  }
  texts.push(btoa(binary));
}
const api = window.__MORVEK_SHELL__;
let send;
if (api) {
  await api.invoke("morvek_update_begin", {filename: "bench.deb", total: chunks * MiB});
  send = (text) => api.invoke("morvek_update_chunk", {data: text});
} else {
  send = (text) => window.webkit.messageHandlers.sink.postMessage(text);
}
const started = performance.now();
for (const text of texts) await send(text);
await qf.report("done", {ms: performance.now() - started, side: api ? "shell" : "bare"});
"""


def one_run(server: TestServer, side: str, program: list[str], base: str, env: dict[str, str],
            chunks: int) -> float:
    bus = SessionBus(os.path.join(base, "bus"))
    try:
        factory = ShellFactory(program[0], base, bus, FakeTools(os.path.join(base, "fakebin")))
        before = len(server.reports("done"))
        shell = factory(program[1:], env=env)
        try:
            done = server.wait_report("done", timeout=120, index=before)
        finally:
            shell.kill()
            shell.wait_exit(10)
        assert done["side"] == side, done
        return chunks * MiB / (done["ms"] / 1000.0) / 1e6  # MB/s
    finally:
        bus.stop()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--chunks", type=int, default=32)
    options = parser.parse_args()
    build = os.environ["QF_BUILD_DIR"]
    shell = os.path.join(build, "src", "main", "morvek-quorafen")
    bare = os.path.join(build, "bench", "update", "bench_update_bare_sink")
    for path in (shell, bare):
        if not os.access(path, os.X_OK):
            print(f"{path} is not built")
            return 1

    server = TestServer(os.environ["QF_E2E_TLS_DIR"]).start(ports=(443,))
    server.page("app.morvek.example", PANEL_PATH, page(SCRIPT % {"chunks": options.chunks}))
    rates: dict[str, list[float]] = {"shell": [], "bare": []}
    try:
        for index in range(options.runs + 1):  # the first pair warms the caches
            order = ["shell", "bare"] if index % 2 == 0 else ["bare", "shell"]
            for side in order:
                base = tempfile.mkdtemp(prefix=f"bench-update-{side}-")
                tmpdir = os.path.join(base, "tmp")
                os.makedirs(tmpdir)
                try:
                    if side == "shell":
                        program = [shell]
                        env = {"MORVEK_SHARED_SIGNIN": "0", "TMPDIR": tmpdir}
                    else:
                        program = [bare, PANEL_URL, os.path.join(tmpdir, "bench.deb")]
                        env = {}
                    rate = one_run(server, side, program, base, env, options.chunks)
                    if index > 0:
                        rates[side].append(rate)
                finally:
                    shutil.rmtree(base, ignore_errors=True)
    finally:
        server.stop()

    for side, values in rates.items():
        print(f"{side:5}: median {statistics.median(values):8.1f} MB/s  "
              f"(runs: {', '.join(f'{v:.1f}' for v in values)})")
    ratio = statistics.median(rates["shell"]) / statistics.median(rates["bare"])
    print(f"shell / bare: {ratio:.2f}x (goal >= 0.8x), {options.chunks} chunks of 1 MiB per run")
    return 0


if __name__ == "__main__":
    sys.exit(main())
