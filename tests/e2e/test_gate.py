"""The offline gate page in the real shell. A start host that does not resolve, or refuses the
connection, shows the gate page in the product's language with the error's number; its retries load
exactly the start URL, on the button and every 10 s, until the service answers, and then the gate
page stays away. A navigation replaced by another, and a failed load in a further window, show none.

The main window only opens the compiled-in service host, so each shell here gets that host's
address from a hosts file of its own: the shell runs in a mount namespace of its own with the file
bound over /etc/hosts, and the test rewrites the file to take the host away and to bring it back.
The gate page has no page API and reports nothing: its text is read as a user would copy it
(select all, copy, read the clipboard). Screenshots of the gate page in both languages are kept in
<build>/e2e-artifacts/gate-page/ for a person to look at."""

from __future__ import annotations

import json
import os
import shlex
import subprocess
import threading
import time
from dataclasses import dataclass
from pathlib import Path

import pytest

from harness import (PANEL_PATH, PANEL_QUERY, SERVICE_HOST, Response, TestServer, page,
                     screenshot)

HERE = os.path.dirname(os.path.abspath(__file__))
SHELL_ENV = {"MORVEK_SHARED_SIGNIN": "0"}
PERSIAN_TITLE = "کورافن"
RETRY_PERIOD = 10.0  # seconds between the gate page's own retries


def gate_page_js(name: str) -> str:
    with open(os.path.join(HERE, "pages", "gate", name), encoding="utf-8") as f:
        return f.read()


ARRIVED_JS = gate_page_js("arrived.js")
REPLACE_JS = gate_page_js("replace.js")


def gate_lines(title: str, status: int) -> list[str]:
    """The gate page's text, line by line, as a copy of the whole page gives it."""
    return [
        "📡",
        title,
        "به کارسازِ موروک دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره"
        " میکوشیم.",
        "The Morvek server cannot be reached. Check the internet connection — we retry every 10"
        " seconds.",
        "دوباره بکوش · Retry",
        f"کدِ خطا · error {status}",
    ]


# -- the service host's address, per shell --------------------------------------------------------


class PrivateHosts:
    """A hosts file for one shell: the run's names, with the service host where the test says.
    `program` starts the product with that file as its /etc/hosts (same process: unshare and the
    shell exec, so the window's process id is the product's)."""

    def __init__(self, folder: Path, product: str):
        folder.mkdir(parents=True, exist_ok=True)
        self.file = folder / "hosts"
        self.program = str(folder / "morvek-quorafen")
        self._others = [line for line in Path("/etc/hosts").read_text().splitlines()
                        if line.split()[1:] != [SERVICE_HOST]]
        self.point("127.0.0.1")
        bind = 'mount --bind "$0" /etc/hosts && exec "$@"'
        Path(self.program).write_text(
            "#!/bin/sh\n"
            f"exec unshare --mount --propagation private -- /bin/sh -c {shlex.quote(bind)} "
            f"{shlex.quote(str(self.file))} {shlex.quote(product)} \"$@\"\n")
        os.chmod(self.program, 0o755)

    def point(self, address: str | None) -> None:
        """The service host at `address`; None leaves it out, so that it does not resolve. The file
        keeps its inode (the bind mount holds it): it is rewritten in place."""
        lines = self._others + ([f"{address} {SERVICE_HOST}"] if address else [])
        with open(self.file, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


# -- what a window shows -------------------------------------------------------------------------

CLIPBOARD = r'''
import sys, gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
if sys.argv[1] == "clear":
    clipboard.set_text("", 0)  # owned by this process until it ends: empty afterwards
else:
    sys.stdout.write(clipboard.wait_for_text() or "")
'''


def clipboard(op: str) -> str:
    return subprocess.run(["/usr/bin/python3", "-c", CLIPBOARD, op], capture_output=True,
                          text=True, timeout=20, check=True).stdout


def activate(window) -> None:
    subprocess.run(["xdotool", "windowactivate", "--sync", str(int(window.id, 16))],
                   capture_output=True, timeout=10)


def keys(*names: str) -> None:
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], capture_output=True, timeout=10)


def page_text(window) -> list[str]:
    """The window's page text as select-all and copy give it, line by line."""
    activate(window)
    clipboard("clear")
    keys("ctrl+a", "ctrl+c")
    deadline = time.monotonic() + 3
    while True:  # the copy reaches the clipboard once the web view has handled the keys
        text = clipboard("read")
        if text or time.monotonic() > deadline:
            return text.splitlines()
        time.sleep(0.1)


def wait_page_text(window, want: list[str], timeout: float = 30.0) -> list[str]:
    """The page text once it is `want` (a copy taken while the page is replaced comes out empty),
    or the last text seen."""
    deadline = time.monotonic() + timeout
    while True:
        seen = page_text(window)
        if seen == want or time.monotonic() > deadline:
            return seen
        time.sleep(0.5)


def colours(path: str, window) -> dict[str, int]:
    """Pixel counts by colour ("#RRGGBB") of the window's area in a screenshot."""
    crop = f"{window.width}x{window.height}+{window.x}+{window.y}"
    out = subprocess.run(["convert", path, "-crop", crop, "+repage", "-format", "%c",
                          "histogram:info:-"], capture_output=True, text=True, check=True,
                         timeout=60).stdout
    counts = {}
    for line in out.splitlines():
        count, _, rest = line.strip().partition(":")
        hex_colour = next((word for word in rest.split() if word.startswith("#")), None)
        if hex_colour:
            counts[hex_colour[:7].upper()] = int(count)
    return counts


def gate_screenshot(window, path: str, timeout: float = 20.0) -> dict[str, int]:
    """A screenshot of the window once it shows the gate page's colours: its background as the
    main colour and its green button. Kept at `path` for a person to look at."""
    deadline = time.monotonic() + timeout
    while True:
        activate(window)
        screenshot(path)
        seen = colours(path, window)
        main = max(seen, key=seen.get)
        if (main == "#0B1220" and "#2F8F5B" in seen) or time.monotonic() > deadline:
            return seen
        time.sleep(0.5)


# -- the main window without the service -----------------------------------------------------------

DEEP_PATH = f"{PANEL_PATH}/deep"
LATE_PORT = 8444  # nothing listens here until the test starts a server for it
CONNECTION_RESET = 10


@dataclass
class Case:
    name: str
    locale: str
    language: str | None
    args: list[str]
    port: int  # 443: the host does not resolve at first; LATE_PORT: the connection is refused
    status: int  # the number on the gate page
    title: str
    path: str
    target: str  # the retries' request target: the start URL's path and query, as sent


CASES = [
    Case("en", "C.UTF-8", None, [], 443, 13, "Quorafen", PANEL_PATH, f"{PANEL_PATH}?{PANEL_QUERY}"),
    # A start URL whose query would end the retry script's string, or its script element, if it
    # were written into the page as it is.
    Case("fa", "fa_IR.UTF-8", "fa",
         [f'https://{SERVICE_HOST}:{LATE_PORT}{DEEP_PATH}?q="</script>\\\u2028x'], LATE_PORT, 12,
         PERSIAN_TITLE, DEEP_PATH, f"{DEEP_PATH}?q=%22%3C/script%3E\\%E2%80%A8x"),
]


class Service:
    """The start page's route: resets every connection until `open()`, then serves the panel.
    Remembers the requests that got the panel."""

    def __init__(self):
        self.serving = False
        self.served = []

    def open(self) -> None:
        self.serving = True

    def __call__(self, request):
        if not self.serving:
            return Response.reset()
        self.served.append(request)
        return Response.html(page(ARRIVED_JS, title="panel"))


class Ask:
    """The question the arrived pages wait for (`/__gate/ask`, long-polled): once the test asks,
    each page that still shows reports "still"."""

    def __init__(self):
        self._asked = threading.Event()

    def __call__(self, request) -> Response:
        return Response.json(self._asked.wait(0.5))

    def now(self) -> None:
        self._asked.set()


@pytest.fixture
def late_server(tls_dir):
    """A server for the service host on LATE_PORT, started by the test."""
    late = TestServer(tls_dir)
    yield late
    late.stop()


def test_gate_page_until_the_service_answers(server, late_server, shell_factory, shell_binary,
                                             tmp_path, build_dir):
    shots = os.path.join(build_dir, "e2e-artifacts", "gate-page")
    os.makedirs(shots, exist_ok=True)
    servers = {443: server, LATE_PORT: late_server}
    # The web engine keeps a name's address once found, but not a failed lookup: the host is
    # taken away by leaving it out, not by pointing it elsewhere.
    hosts = PrivateHosts(tmp_path / "hosts", shell_binary)
    hosts.point(None)
    services = {case.name: Service() for case in CASES}
    ask = Ask()
    windows = {}
    for case in CASES:
        servers[case.port].route(SERVICE_HOST, case.path, services[case.name])
        servers[case.port].route(SERVICE_HOST, "/__gate/ask", ask)
        shell = shell_factory(case.args, env=SHELL_ENV, locale=case.locale,
                              language=case.language,
                              binary=hosts.program if case.port == 443 else None)
        (windows[case.name],) = shell.wait_windows(1)

    for case in CASES:
        window = windows[case.name]
        assert window.title == case.title
        seen = gate_screenshot(window, os.path.join(shots, f"{case.name}.png"))
        assert max(seen, key=seen.get) == "#0B1220" and "#2F8F5B" in seen, case.name
        want = gate_lines(case.title, case.status)
        assert wait_page_text(window, want) == want, case.name
    assert not server.requests(host=SERVICE_HOST)  # nothing has reached the service yet

    # The host is back but resets every connection: the retries arrive, with exactly the start
    # URL, and fail again.
    hosts.point("127.0.0.1")
    late_server.start(ports=(LATE_PORT,), plain_ports=())
    for case in CASES:
        (retry,) = servers[case.port].wait_request(path=case.path, timeout=RETRY_PERIOD + 15)
        assert retry.target == case.target, case.name
        want = gate_lines(case.title, CONNECTION_RESET)
        assert wait_page_text(windows[case.name], want) == want, case.name
        if case.name == "en":
            # The button retries at once, before the fresh gate page's timer is due.
            keys("Tab", "Return")
            button = server.wait_request(path=case.path, count=2, timeout=RETRY_PERIOD)[1]
            assert button.target == case.target
            assert button.at - retry.at < RETRY_PERIOD - 1

    # The service answers: the next retry shows the panel, and no gate page comes back. The
    # retries are the gate page's own timer, which ends with its document when the panel commits.
    for service in services.values():
        service.open()
    for case in CASES:
        here = servers[case.port]
        assert here.wait_report("arrived", timeout=RETRY_PERIOD + 15) == case.path
    for case in CASES:
        (served,) = services[case.name].served
        assert served.target == case.target
        requests = servers[case.port].requests(path=case.path)
        assert requests[-1] is served, case.name  # no retry after the panel had loaded
        assert {r.target for r in requests} == {case.target}
    ask.now()
    for case in CASES:
        assert servers[case.port].wait_report("still", timeout=30) == case.path


# -- no gate page -------------------------------------------------------------------------------

FURTHER_URL = f"https://{SERVICE_HOST}:8443/gate/further"
SLOW_PATH = "/gate/slow"
REPLACING_PATH = "/gate/replacing"


def test_no_gate_page_for_a_replaced_navigation_or_a_further_window(server, shell_factory):
    addresses = {"further": FURTHER_URL, "slow": SLOW_PATH, "replacing": REPLACING_PATH}
    server.panel(page(REPLACE_JS, head=f"<script>window.GATE_ADDRESSES = "
                                       f"{json.dumps(addresses)};</script>"))
    server.route(SERVICE_HOST, "/gate/further", Response.reset(), port=8443)
    answered = threading.Event()

    def slow(request) -> Response:
        time.sleep(6.0)  # answers long after the page has replaced the navigation to it
        answered.set()
        return Response.html(page('await qf.report("slow", location.pathname);'))

    server.route(SERVICE_HOST, SLOW_PATH, slow)
    server.page(SERVICE_HOST, REPLACING_PATH, page(ARRIVED_JS))
    ask = Ask()
    server.route(SERVICE_HOST, "/__gate/ask", ask)
    shell = shell_factory(env=SHELL_ENV)

    assert server.wait_report("opened", timeout=60) == {"ok": True, "value": None}
    assert server.wait_report("arrived", timeout=30) == REPLACING_PATH
    assert answered.wait(30), "the slow address got no answer"

    # The further window failed once and shows the engine's page: nothing retries its address.
    assert len(server.requests(path="/gate/further", port=8443)) == 1
    further = [w for w in shell.wait_windows(2) if w.title != "Quorafen"]
    assert len(further) == 1
    # The engine's own error page names the reset; none of the gate page's lines is there.
    text = page_text(further[0])
    assert "reset" in " ".join(text).lower(), text
    assert not set(text) & set(gate_lines("Quorafen", CONNECTION_RESET))

    # After the slow answer, the replacing page still shows: no gate page took its place, and the
    # answer of the replaced navigation was not shown.
    ask.now()
    assert server.wait_report("still", timeout=30) == REPLACING_PATH
    assert server.reports("slow") == []
    loads = [r.path for r in server.requests(host=SERVICE_HOST, port=443)
             if r.path != "/__gate/ask"]
    assert loads == [PANEL_PATH, SLOW_PATH, REPLACING_PATH]  # the start URL once: no retry
