"""The page command path with the real shell: pages in its windows call commands through the page
API and get answers; the window label, the page's origin and the invoke key decide who may call.

One launch runs the cases: the main window's page (pages/commands/driver.js) takes steps from the
test one at a time, navigates where a case needs another origin, and opens further windows and a
second instance that run the same page."""

from __future__ import annotations

import base64
import collections
import itertools
import os
import threading
import time

import pytest

from harness import (FOREIGN_HOST, MAKER_DOMAIN, PANEL_PATH, SECOND_HOST, SERVICE_HOST, Response,
                     page)
from harness import display, end_other_instances, pid_alive

HERE = os.path.dirname(os.path.abspath(__file__))
DROPPED = "dropped a page call without the invoke key"
NOT_OWN = "ready: not the application's own page"


def read_page(name: str) -> str:
    with open(os.path.join(HERE, "pages", "commands", name), encoding="utf-8") as f:
        return f.read()


DRIVER = page(read_page("driver.js"), title="commands")


class Driver:
    """Pages that run the driver: steps go to one channel's current document."""

    def __init__(self, server):
        self.server = server
        self._cond = threading.Condition()
        self._pending: dict[tuple[str, str], collections.deque] = {}
        self._ready: dict[str, int] = collections.defaultdict(int)
        self._answers: dict[str, int] = collections.defaultdict(int)
        self._seq = itertools.count()
        self.doc: dict[str, str] = {}

    def serve(self, host: str, path: str, port: int | None = None) -> None:
        self.server.route(host, path, Response.html(DRIVER), port)
        self.server.route(host, "/__drv/next", self._next)

    def _next(self, request) -> Response:
        # A document that has gone may still hold a poll open: it only ever gets its own steps.
        key = (request.arg("ch", ""), request.arg("doc", ""))
        with self._cond:
            if not self._cond.wait_for(lambda: self._pending.get(key), timeout=0.5):
                return Response.json(None)
            return Response.json(self._pending[key].popleft())

    def ready(self, channel: str, timeout: float = 60) -> dict:
        value = self.server.wait_report(f"ready:{channel}", timeout=timeout,
                                        index=self._ready[channel])
        self._ready[channel] += 1
        self.doc[channel] = value["doc"]
        return value

    def step(self, channel: str, op: str, timeout: float = 60, **fields) -> dict:
        seq = next(self._seq)
        with self._cond:
            self._pending.setdefault((channel, self.doc[channel]), collections.deque()).append(
                {"op": op, "seq": seq, **fields})
            self._cond.notify_all()
        answer = self.server.wait_report(f"answer:{channel}", timeout=timeout,
                                         index=self._answers[channel])
        self._answers[channel] += 1
        assert answer["seq"] == seq
        return answer["result"]

    def invoke(self, channel: str, cmd: str, args: dict | None = None, **fields) -> dict:
        return self.step(channel, "invoke", cmd=cmd, args=args or {}, **fields)

    def run(self, channel: str, code: str):
        result = self.step(channel, "run", code=code)
        assert result["ok"], result
        return result["value"]

    def navigate(self, channel: str, url: str) -> dict:
        self.step(channel, "navigate", url=url)
        return self.ready(channel)


def ok(outcome: dict):
    assert outcome.get("ok") is True, outcome
    return outcome["value"]


def error(outcome: dict) -> str:
    assert outcome.get("ok") is False and outcome.get("type") == "string", outcome
    return outcome["error"]


def assert_not_allowed(outcome: dict, cmd: str) -> None:
    text = error(outcome)
    assert "not allowed" in text and cmd in text, text


@pytest.fixture
def driver(server) -> Driver:
    return Driver(server)


@pytest.fixture
def shell(server, shell_factory, driver, tmp_path):
    driver.serve(SERVICE_HOST, PANEL_PATH)
    launched = shell_factory(env={"MORVEK_SHARED_SIGNIN": "0", "TMPDIR": str(tmp_path)})
    main = driver.ready("main")
    assert main["api"] == "object" and main["listening"] is True, main
    yield launched
    end_other_instances(launched)


# Names the dispatcher does not match. The capability table comes first: a name it does not hold
# is refused there; the selvra_ names it permits reach the dispatcher and are not found.
UNMATCHED = [("selvra_devtools", "not found"), ("selvra_private_window", "not found"),
             ("TTS_STOP", "not allowed"), ("tts_stop ", "not allowed"),
             ("morvek_gate", "not allowed"), ("morvek_app", "not allowed")]


def test_main_page_commands_names_and_arguments(shell, driver):
    assert ok(driver.invoke("main", "morvek_app_ready")) is None
    assert ok(driver.invoke("main", "morvek_gate_show")) is None
    assert ok(driver.invoke("main", "tts_available")) is True  # spd-say is on PATH (a fake)
    assert ok(driver.invoke("main", "window.title")) == "Quorafen"

    for name, word in UNMATCHED:
        text = error(driver.invoke("main", name))
        assert word in text and name in text, (name, text)

    text = error(driver.invoke("main", "morvek_open_app_window", {}))
    assert "morvek_open_app_window" in text and "url" in text, text
    text = error(driver.invoke("main", "morvek_update_begin", {"filename": "a.deb", "total": -1}))
    assert "morvek_update_begin" in text and "total" in text, text

    # Another path, query and fragment of the panel host, in the same document and in a new one.
    driver.run("main", 'history.replaceState(null, "", "/app/other?q=2#f");')
    assert ok(driver.invoke("main", "morvek_app_ready")) is None
    driver.serve(SERVICE_HOST, "/app/other")
    landed = driver.navigate("main", f"https://{SERVICE_HOST}/app/other?q=3&ch=main#x")
    assert landed["href"] == f"https://{SERVICE_HOST}/app/other?q=3&ch=main#x"
    assert ok(driver.invoke("main", "morvek_app_ready")) is None
    assert ok(driver.invoke("main", "morvek_app_ready", {"unused": [1, 2]})) is None


def test_calls_without_the_key_are_dropped_and_frames_have_no_page_api(shell, driver, server):
    server.page(SECOND_HOST, "/frame", page(read_page("frame.js"), title="frame"))
    posts = driver.run("main", """
        const handler = window.webkit.messageHandlers.morvekShellInvoke;
        return [
          await qf.settle(handler.postMessage({cmd: "morvek_window_ctl",
                                               args: {op: "size", width: 600, height: 500}}), 2000),
          await qf.settle(handler.postMessage({key: "guess", cmd: "morvek_app_ready",
                                               args: {}}), 2000),
        ];""")
    assert posts == [{"state": "pending"}, {"state": "pending"}]
    driver.run("main", f"""
        const frame = document.createElement("iframe");
        frame.src = "https://{SECOND_HOST}/frame";
        document.body.appendChild(frame);""")
    frame = server.wait_report("frame", timeout=30)
    # The message handler is there in every frame; the page API and its key only in the top one.
    assert (frame["api"], frame["panel"], frame["handler"]) == ("undefined", "undefined", True)
    assert frame["without_key"] == {"state": "pending"}
    assert frame["guessed_key"] == {"state": "pending"}
    # No effect: the window kept its size and no further window opened.
    (window,) = shell.windows()
    assert "MAXIMIZED_VERT" in window.states()
    assert ok(driver.invoke("main", "window.is_maximized")) is True
    # One line for the document, however many calls it dropped.
    assert len([line for line in shell.lines() if DROPPED in line]) == 1
    # The page's own calls still work after the dropped ones.
    assert ok(driver.invoke("main", "morvek_app_ready")) is None


def test_further_windows_by_label_and_the_native_event_reaches_both(shell, driver, tmp_path):
    driver.serve(SERVICE_HOST, f"{PANEL_PATH}/w")
    battle_url = f"https://{SERVICE_HOST}{PANEL_PATH}/w?ch=battle"
    assert ok(driver.invoke("main", "morvek_open_window",
                            {"url": battle_url, "label": "morvek-battle-1"})) is None
    battle = driver.ready("battle")
    assert battle["panel"] == f"https://{SERVICE_HOST}{PANEL_PATH}?standalone=1&sv=1.0.0.2"
    assert battle["listening"] is True
    assert error(driver.invoke("battle", "morvek_app_ready")) == NOT_OWN
    assert ok(driver.invoke("battle", "tts_available")) is True

    # The update progress event, emitted by the shell, reaches the listeners of both windows.
    data = base64.b64encode(b"\x01\x02\x03\x04").decode()
    path = ok(driver.invoke("main", "morvek_update_begin", {"filename": "e2e.deb", "total": 10}))
    assert path.endswith("e2e.deb")
    assert ok(driver.invoke("main", "morvek_update_chunk", {"data": data})) is None
    expected = ['{"received":4,"total":10,"percent":40}']
    wait_events = ("for (let i = 0; i < 250 && events.length < 1; i++)"
                   " await new Promise((r) => setTimeout(r, 20)); return events.splice(0);")
    assert driver.run("main", wait_events) == expected
    assert driver.run("battle", wait_events) == expected

    # Without a label the window is "morvek-game", which no grant names: refused everything.
    assert ok(driver.invoke("main", "morvek_open_window", {
        "url": f"https://{SERVICE_HOST}{PANEL_PATH}/w?ch=game"})) is None
    game = driver.ready("game")
    assert game["api"] == "object"
    assert "not allowed" in game["listening"], game
    for cmd, args in [("morvek_app_ready", {}), ("tts_available", {}), ("window.title", {}),
                      ("morvek_window_ctl", {"op": "size"}), ("selvra_devtools", {}),
                      ("morvek_open_window", {"url": f"https://{SERVICE_HOST}/x"})]:
        assert_not_allowed(driver.invoke("game", cmd, args), cmd)
    assert len(shell.wait_windows(3)) == 3


def test_open_app_window_starts_a_second_instance_on_the_lower_cased_address(shell, driver):
    text = error(driver.invoke("main", "morvek_open_app_window",
                               {"url": f"http://{SERVICE_HOST}{PANEL_PATH}"}))
    assert text == "foreign host refused"
    text = error(driver.invoke("main", "morvek_open_app_window", {"url": "no url"}))
    assert text == "bad address"

    capitals = "HTTPS://APP.MORVEK.EXAMPLE/app/quorafen?ch=second"
    assert ok(driver.invoke("main", "morvek_open_app_window", {"url": capitals})) is None
    second = driver.ready("second")
    lowered = f"https://{SERVICE_HOST}{PANEL_PATH}?ch=second"
    assert (second["panel"], second["href"]) == (lowered, lowered)
    assert ok(driver.invoke("second", "morvek_app_ready")) is None  # its own main window
    others = [w for w in display.windows() if w.pid != shell.pid]
    assert len(others) == 1, others  # a process of its own, with its own window
    others[0].close()
    deadline = time.monotonic() + 30
    while pid_alive(others[0].pid) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert not pid_alive(others[0].pid)


CAPABILITY_CASES = [
    # (address of the main window's page, allowed, what morvek_app_ready answers)
    (f"https://{SECOND_HOST}/app/quorafen/cap", True, NOT_OWN),
    (f"https://sub.{SERVICE_HOST}/app/quorafen/cap", True, NOT_OWN),
    (f"https://{MAKER_DOMAIN}/app/quorafen/cap", False, None),
    (f"https://{SERVICE_HOST}:8443/app/quorafen/cap", False, None),
    (f"http://{SERVICE_HOST}/app/quorafen/cap", False, None),
    (f"https://{FOREIGN_HOST}/app/quorafen/cap", False, None),
]


def test_capability_by_page_origin_and_provisional_navigation(shell, driver):
    for host in (SECOND_HOST, f"sub.{SERVICE_HOST}", MAKER_DOMAIN, SERVICE_HOST, FOREIGN_HOST):
        driver.serve(host, "/app/quorafen/cap")
    for address, allowed, ready in CAPABILITY_CASES:
        landed = driver.navigate("main", address)
        assert landed["href"] == address
        if allowed:
            assert ok(driver.invoke("main", "tts_available")) is True, address
            assert error(driver.invoke("main", "morvek_app_ready")) == ready, address
        else:
            for cmd in ("morvek_app_ready", "tts_available", "window.title"):
                assert_not_allowed(driver.invoke("main", cmd), cmd)

    # Back on the panel host; then a navigation to a foreign host that is slow to answer: a call
    # made while it is provisional is judged by the document that is still shown.
    driver.serve(SERVICE_HOST, "/app/quorafen/prov")
    driver.navigate("main", f"https://{SERVICE_HOST}/app/quorafen/prov")
    # The foreign page is held back until the test has the call's answer, so the navigation is
    # still provisional when the call is judged, however slow the machine.
    called = threading.Event()

    def slow(request) -> Response:
        called.wait(60)
        return Response.html(DRIVER)

    driver.server.route(FOREIGN_HOST, "/slow", slow)
    answer = driver.run("main", f"""
        location.href = "https://{FOREIGN_HOST}/slow";
        return await qf.invoke("morvek_app_ready");""")
    called.set()
    assert answer == {"ok": True, "value": None}
    landed = driver.ready("main")
    assert landed["href"] == f"https://{FOREIGN_HOST}/slow"
    assert_not_allowed(driver.invoke("main", "morvek_app_ready"), "morvek_app_ready")

    (window,) = shell.windows()
    window.close()
    assert shell.wait_exit(30) == 0
