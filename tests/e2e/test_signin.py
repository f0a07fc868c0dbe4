"""Shared sign-in with the real shell: the start-up decision, the page's sign-in commands and the
sign-out watcher, against the keyring on the test's bus and a local server that plays the service
host (its four sign-in calls, the hand-off page and the panel page, each answer scripted per test).

The page (pages/signin/driver.js) runs the steps that a test hands it. Assertions never show a
token, ticket or record text: they compare and report only whether the texts matched."""

from __future__ import annotations

import itertools
import json
import os
import threading
import time
import urllib.parse
from collections import deque

import pytest

from harness import (PANEL_PATH, PANEL_URL, SECOND_HOST, SERVICE_HOST, SERVICE_ORIGIN, FileOpens,
                     Response, page)

HERE = os.path.dirname(os.path.abspath(__file__))

SIGNIN_SERVICE = "example.morvek.desktop.signin"
RECORD = {"service": SIGNIN_SERVICE, "account": "shared"}
REACTION = ("[morvek-signin] signed out elsewhere: clearing this app's cookies and showing the "
            "sign-in wall")
PREFIX = "[morvek-signin] "

# Recognisable secrets: none of them may appear in any output.
REFRESH_OLD = "OLDrefreshTOKEN-0123456789abcdef"
REFRESH_NEW = "NEWrefreshTOKEN-fedcba9876543210"
ACCESS_NEW = "NEWaccessTOKEN-startup-000111"
TICKET = "TICKET+start/up=0123456789"
ACCESS_OK = "ACCESStoken-ok-4242"
ACCESS_REFUSED = "ACCESStoken-refused-4242"
ACCESS_DOWN = "ACCESStoken-down-4242"
ACCESS_SHORT = "ACCESStoken-short-4242"
ACCESS_LONG_USER = "ACCESStoken-longuser-4242"
TICKET_OK = "TICKETmint-ok-000000000001"
TICKET_SHARE = "TICKETshare-ok-00000000002"
TICKET_REFUSED = "TICKETrefused-00000000003"
TICKET_DOWN = "TICKETdown-0000000000004"
TICKET_BAD = "TICKETbadreply-000000005"
TICKET_LONG_USER = "TICKETlonguser-00000006"
REFRESH_OK = "REFRESHfromMint-0000000000000001"
REFRESH_SHARE = "REFRESHfromShare-000000000000002"
SESSION_ACCESS = "SESSIONaccess-0000000000000009"
LONG_TOKEN = "L" * 1300  # a valid refresh token whose record is too long for the store

SECRETS = [REFRESH_OLD, REFRESH_NEW, ACCESS_NEW, TICKET, ACCESS_OK, ACCESS_REFUSED, ACCESS_DOWN,
           ACCESS_SHORT, ACCESS_LONG_USER, TICKET_OK, TICKET_SHARE, TICKET_REFUSED, TICKET_DOWN,
           TICKET_BAD, TICKET_LONG_USER, REFRESH_OK, REFRESH_SHARE, SESSION_ACCESS, LONG_TOKEN[:40],
           urllib.parse.quote(TICKET, safe="")]


def record_text(user_id: str, refresh_token: str, updated_at: int = 1700000000000,
                version: int = 1) -> str:
    return json.dumps({"v": version, "user_id": user_id, "refresh_token": refresh_token,
                       "updated_at": updated_at}, separators=(",", ":"))


def store_record(keyring, text: str) -> None:
    keyring.store({"xdg:schema": SIGNIN_SERVICE, **RECORD}, text, label=f"shared.{SIGNIN_SERVICE}")


def stored_record(keyring) -> dict | None:
    raw = keyring.lookup(RECORD)
    return None if raw is None else json.loads(raw.decode("utf-8"))


def no_record(keyring) -> bool:
    return keyring.lookup(RECORD) is None


def signin_lines(shell) -> list[str]:
    return [line for line in shell.lines() if line.startswith(PREFIX)]


def assert_no_secrets(shells) -> None:
    for index, shell in enumerate(shells):
        output = shell.stdout + shell.stderr
        leaked = [i for i, secret in enumerate(SECRETS) if secret in output]
        assert not leaked, f"shell {index} printed secret number(s) {leaked}"


def quoted(text: str) -> str:
    """Percent-encoding of every byte but A-Z a-z 0-9 - . _ ~ (upper-case hex)."""
    return urllib.parse.quote(text, safe="-._~")


class SigninPages:
    """The driven page (pages/signin/driver.js) on the panel path, on the second host's
    /elsewhere, and the service host's hand-off page, which reports its address as "handoff"."""

    def __init__(self, server):
        self.server = server
        self._cond = threading.Condition()
        self._steps: dict[str, deque] = {}
        self._seq = itertools.count()
        with open(os.path.join(HERE, "pages", "signin", "driver.js"), encoding="utf-8") as f:
            html = page(f.read(), title="signin")
        server.panel(html)
        server.page(SECOND_HOST, "/elsewhere", html)
        server.page(SERVICE_HOST, "/api/sso/session", page(
            'await qf.report("handoff", {href: location.href, '
            'panel: window.__MK_PANEL_URL === undefined ? null : window.__MK_PANEL_URL});'))
        for host in (SERVICE_HOST, SECOND_HOST):
            server.route(host, "/__signin/next", self._next)

    def _current_load(self, who: str) -> str | None:
        loads = self.server.reports(f"load-{who}")
        return loads[-1]["load"] if loads else None

    def _next(self, request) -> Response:
        who, load = request.arg("who"), request.arg("load")
        deadline = time.monotonic() + 0.5
        with self._cond:
            while True:
                steps = self._steps.get(who)
                # Only the latest load of a page takes a step: an earlier one is on its way out.
                if steps and load == self._current_load(who):
                    return Response.json(steps.popleft())
                left = deadline - time.monotonic()
                if left <= 0:
                    return Response.json(None)
                self._cond.wait(min(left, 0.05))

    def wait_load(self, who: str, index: int = 0, timeout: float = 30) -> dict:
        return self.server.wait_report(f"load-{who}", timeout=timeout, index=index)

    def loads(self, who: str) -> list[dict]:
        return self.server.reports(f"load-{who}")

    def send(self, who: str, op: str, **fields) -> int:
        seq = next(self._seq)
        with self._cond:
            self._steps.setdefault(who, deque()).append({"op": op, "seq": seq, **fields})
            self._cond.notify_all()
        return seq

    def step(self, who: str, op: str, timeout: float = 30, **fields):
        seq = self.send(who, op, **fields)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for answer in self.server.reports(f"answer-{who}"):
                if answer["seq"] == seq:
                    return answer["result"]
            time.sleep(0.05)
        raise TimeoutError(f"no answer to step {seq} ({op}) from page {who!r}")

    def invoke(self, who: str, cmd: str, args: dict | None = None, timeout: float = 30) -> dict:
        return self.step(who, "invoke", timeout=timeout, cmd=cmd, args=args or {})

    def value(self, who: str, cmd: str, args: dict | None = None, timeout: float = 30):
        answer = self.invoke(who, cmd, args, timeout)
        assert answer.get("ok"), f"{cmd} from {who}: {answer}"
        return answer["value"]

    def error(self, who: str, cmd: str, args: dict | None = None, timeout: float = 30) -> str:
        answer = self.invoke(who, cmd, args, timeout)
        assert answer.get("ok") is False and answer.get("type") == "string", f"{cmd}: {answer}"
        return answer["error"]


def route_sign_in_calls(server) -> None:
    """The ticket and client-session calls, answered by the access token or ticket sent."""
    tickets = {ACCESS_OK: Response.json({"ticket": TICKET_OK}),
               ACCESS_REFUSED: Response.json({"error": "no"}, status=401),
               ACCESS_DOWN: Response.json({"error": "down"}, status=500),
               ACCESS_SHORT: Response.json({"ticket": "x" * 15}),
               ACCESS_LONG_USER: Response.json({"ticket": TICKET_LONG_USER})}
    sessions = {TICKET_OK: Response.json({"user": {"id": "u-mint"}, "token": SESSION_ACCESS,
                                          "refreshToken": REFRESH_OK}),
                TICKET_SHARE: Response.json({"user": {"id": "u-share"}, "token": SESSION_ACCESS,
                                             "refreshToken": REFRESH_SHARE}),
                TICKET_REFUSED: Response.json({"error": "no"}, status=401),
                TICKET_DOWN: Response.json({"error": "down"}, status=503),
                TICKET_BAD: Response.json({"token": SESSION_ACCESS}),
                TICKET_LONG_USER: Response.json({"user": {"id": "u" * 65}, "token": SESSION_ACCESS,
                                                 "refreshToken": REFRESH_OK})}

    def ticket(request) -> Response:
        bearer = (request.header("authorization") or "").removeprefix("Bearer ")
        return tickets.get(bearer, Response.json({"error": "unknown"}, status=400))

    def session(request) -> Response:
        return sessions.get(request.json().get("ticket"),
                            Response.json({"error": "unknown"}, status=400))

    server.route(SERVICE_HOST, "/api/sso/ticket", ticket, method="POST")
    server.route(SERVICE_HOST, "/api/sso/client-session", session, method="POST")
    server.route(SERVICE_HOST, "/api/auth/logout", Response.json({"ok": True}), method="POST")


class LockHolder:
    """Another process's live device lock: device.lock with a process id, touched every second
    so that it never turns stale."""

    def __init__(self, signin_dir: str):
        self.path = os.path.join(signin_dir, "device.lock")
        os.makedirs(signin_dir, mode=0o700, exist_ok=True)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._touch, daemon=True)

    def _touch(self) -> None:
        while not self._stop.wait(1.0):
            os.utime(self.path)

    def __enter__(self) -> "LockHolder":
        with open(self.path, "w", encoding="utf-8") as f:
            f.write("999999\n")
        self._thread.start()
        return self

    def __exit__(self, *_exc) -> None:
        self._stop.set()
        self._thread.join()
        os.unlink(self.path)


def panel_address(who: str) -> str:
    return f"{SERVICE_ORIGIN}{PANEL_PATH}?who={who}"


# -- fixtures --------------------------------------------------------------------------------


@pytest.fixture
def signin_dir(tmp_path) -> str:
    path = str(tmp_path / "signin")
    os.makedirs(path, mode=0o700)
    return path


@pytest.fixture
def pages(server) -> SigninPages:
    return SigninPages(server)


@pytest.fixture
def start(shell_factory, signin_dir):
    """Starts a shell on this test's sign-in directory; checks its output for secrets at the end."""
    def launch(args=(), env: dict | None = None):
        return shell_factory(list(args), env={"MORVEK_SIGNIN_DIR": signin_dir, **(env or {})})
    yield launch
    assert_no_secrets(shell_factory.shells)


# -- start-up decision -----------------------------------------------------------------------

OLD = record_text("u-1", REFRESH_OLD)
REFRESHED = Response.json({"token": ACCESS_NEW, "refreshToken": REFRESH_NEW})
HANDED = Response.json({"ticket": TICKET})


class Start:
    """One row of the start-up outcome table."""

    def __init__(self, name, word, record, opens="start", stored=OLD, keyring=True, env=None,
                 lock=False, refresh=REFRESHED, ticket=HANDED, calls=(1, 0)):
        self.name, self.word, self.record, self.opens = name, word, record, opens
        self.calls = calls  # how many refresh and ticket calls reach the service host
        self.stored, self.keyring, self.env, self.lock = stored, keyring, env or {}, lock
        self.refresh, self.ticket = refresh, ticket


START_CASES = [
    Start("switch-off", "start: off", "unchanged", env={"MORVEK_SHARED_SIGNIN": " 0 "},
          calls=(0, 0)),
    Start("lock-held", "start: own sign-in (busy)", "unchanged", lock=True, calls=(0, 0)),
    Start("store-unreadable", "start: own sign-in (no-vault)", "unchanged", keyring=False,
          calls=(0, 0)),
    Start("no-record", "start: own sign-in (no-record)", "unchanged", stored=None,
          calls=(0, 0)),
    Start("invalid-record", "start: own sign-in (no-record)", "unchanged",
          stored=record_text("u-1", REFRESH_OLD, version=2), calls=(0, 0)),
    Start("refresh-not-sent", "start: own sign-in (offline)", "unchanged",
          refresh=Response.reset()),
    Start("refresh-401", "start: own sign-in (refused)", "deleted",
          refresh=Response.json({}, status=401)),
    Start("refresh-500", "start: own sign-in (offline)", "unchanged",
          refresh=Response.json({}, status=500)),
    Start("refresh-not-json", "start: own sign-in (offline)", "unchanged",
          refresh=Response.html("<p>hi</p>")),
    Start("refresh-without-refresh-token", "start: own sign-in (offline)", "unchanged",
          refresh=Response.json({"token": ACCESS_NEW})),
    Start("new-record-invalid", "start: own sign-in (no-vault)", "unchanged",
          refresh=Response.json({"token": ACCESS_NEW, "refreshToken": "short"})),
    Start("new-record-too-long-to-store", "start: own sign-in (no-vault)", "unchanged",
          refresh=Response.json({"token": ACCESS_NEW, "refreshToken": LONG_TOKEN})),
    Start("ticket-403", "start: own sign-in (refused)", "deleted",
          ticket=Response.json({}, status=403), calls=(1, 1)),
    Start("ticket-503", "start: own sign-in (offline)", "refreshed",
          ticket=Response.json({}, status=503), calls=(1, 1)),
    Start("ticket-15-bytes", "start: own sign-in (offline)", "refreshed",
          ticket=Response.json({"ticket": "t" * 15}), calls=(1, 1)),
    Start("ticket-obtained", "start: shared session → ticket hand-off", "refreshed",
          opens="handoff", calls=(1, 1)),
]


@pytest.mark.parametrize("case", START_CASES, ids=lambda case: case.name)
def test_start_up_decision(case, server, pages, start, shell_factory, signin_dir):
    keyring = shell_factory.with_keyring() if case.keyring else None
    if keyring is not None and case.stored is not None:
        store_record(keyring, case.stored)
    server.route(SERVICE_HOST, "/api/auth/refresh", case.refresh, method="POST")
    server.route(SERVICE_HOST, "/api/sso/ticket", case.ticket, method="POST")
    start_url = f"{SERVICE_ORIGIN}{PANEL_PATH}?who=main#top"

    if case.lock:
        with LockHolder(signin_dir):
            shell = start([start_url], env=case.env)
            shell.wait_output(PREFIX + "start:")
    else:
        shell = start([start_url], env=case.env)

    if case.opens == "start":
        loaded = pages.wait_load("main")
        assert (loaded["href"], loaded["panel"]) == (start_url, start_url)
    else:
        loaded = server.wait_report("handoff")
        expected = (f"{SERVICE_ORIGIN}/api/sso/session?ticket={quoted(TICKET)}"
                    f"&next={quoted('/app/quorafen?who=main#top')}")
        opened = loaded["href"] == expected
        assert opened, "the main window did not open the expected hand-off URL"
        assert loaded["panel"] == start_url
    assert signin_lines(shell) == [PREFIX + case.word]
    released = not os.path.exists(os.path.join(signin_dir, "device.lock"))
    assert released, "the device lock is still held after the start-up line"

    refreshes = server.requests(path="/api/auth/refresh")
    tickets = server.requests(path="/api/sso/ticket")
    assert (len(refreshes), len(tickets)) == case.calls
    if refreshes:
        sent_old = refreshes[0].json() == {"refreshToken": REFRESH_OLD}
        assert sent_old, "the refresh call did not carry the stored refresh token"
    if tickets:
        bearer_new = tickets[0].header("authorization") == f"Bearer {ACCESS_NEW}"
        assert bearer_new, "the ticket call did not carry the refreshed access token"

    if keyring is not None:
        after = stored_record(keyring)
        if case.record == "unchanged":
            same = after == (None if case.stored is None else json.loads(case.stored))
            assert same, "the stored record changed"
        elif case.record == "deleted":
            gone = after is None
            assert gone, "the stored record is still there"
        else:
            renewed = (after is not None and after["user_id"] == "u-1"
                       and after["refresh_token"] == REFRESH_NEW and after["v"] == 1
                       and abs(after["updated_at"] - time.time() * 1000) < 600_000)
            assert renewed, "the stored record is not the refreshed one"
    shell.stop()


# -- page commands ---------------------------------------------------------------------------


def reacted(shell, pages, who: str, count: int, loads: int) -> dict:
    """Waits for this shell's `count`-th reaction line and the page's reload it brings."""
    deadline = time.monotonic() + 30
    while sum(line == REACTION for line in shell.lines()) < count:
        assert time.monotonic() < deadline, f"no reaction number {count}"
        time.sleep(0.05)
    return pages.wait_load(who, index=loads)


def marker(signin_dir: str) -> int | None:
    try:
        with open(os.path.join(signin_dir, "signed-out-at"), encoding="utf-8") as f:
            return int(f.read())
    except FileNotFoundError:
        return None


def test_mint_share_and_forget_answer_with_result_words(server, pages, start, keyring,
                                                          signin_dir):
    route_sign_in_calls(server)
    shell = start()
    pages.wait_load("panel")
    page_ = "panel"

    assert pages.value(page_, "morvek_signin_state") == {"signed_in": False}
    missing = pages.error(page_, "morvek_signin_mint")
    assert "access" in missing and missing != "no"
    assert pages.error(page_, "morvek_signin_mint", {"access": " \t "}) == "bad-token"
    assert server.requests(path="/api/sso/ticket") == []
    for access, word in ((ACCESS_REFUSED, "refused"), (ACCESS_DOWN, "unavailable"),
                         (ACCESS_SHORT, "bad-reply"), (ACCESS_LONG_USER, "no-vault")):
        assert pages.error(page_, "morvek_signin_mint", {"access": access}) == word
    assert no_record(keyring), "a failed mint stored a record"
    assert pages.error(page_, "morvek_signin_share", {"ticket": "  "}) == "bad-ticket"
    for ticket, word in ((TICKET_REFUSED, "refused"), (TICKET_DOWN, "unavailable"),
                         (TICKET_BAD, "bad-reply")):
        assert pages.error(page_, "morvek_signin_share", {"ticket": ticket}) == word
    assert no_record(keyring), "a failed share stored a record"

    assert pages.value(page_, "morvek_signin_mint", {"access": ACCESS_OK}) is True
    after = stored_record(keyring)
    minted = (after is not None and after["user_id"] == "u-mint"
              and after["refresh_token"] == REFRESH_OK)
    assert minted, "the record does not hold the session's user id and refresh token"
    assert pages.value(page_, "morvek_signin_state") == {"signed_in": True}
    assert pages.value(page_, "morvek_signin_share", {"ticket": TICKET_SHARE}) is True
    assert stored_record(keyring)["user_id"] == "u-share"

    # Another process holds the lock: nothing changes.
    before = stored_record(keyring)
    with LockHolder(signin_dir):
        assert pages.error(page_, "morvek_signin_mint", {"access": ACCESS_OK}) == "busy"
        assert pages.error(page_, "morvek_signin_share", {"ticket": TICKET_OK}) == "busy"
        assert pages.error(page_, "morvek_signin_forget") == "busy"
    unchanged = stored_record(keyring) == before
    assert unchanged and marker(signin_dir) is None

    # The page's own forget is a sign-out this shell's watcher then reacts to.
    assert pages.value(page_, "morvek_signin_forget") is True
    assert no_record(keyring), "forget left the record"
    (logout,) = server.requests(path="/api/auth/logout")
    sent = logout.json() == {"everywhere": True, "refreshToken": REFRESH_SHARE}
    assert sent, "the logout did not carry the record's refresh token"
    first = marker(signin_dir)
    reacted(shell, pages, page_, 1, loads=1)
    assert pages.value(page_, "morvek_signin_forget") is False
    assert marker(signin_dir) > first
    reacted(shell, pages, page_, 2, loads=2)

    lines = signin_lines(shell)
    assert lines[:15] == [PREFIX + line for line in (
        "start: own sign-in (no-record)",
        "mint: bad-token", "mint: refused", "mint: unavailable", "mint: bad-reply",
        "mint: no-vault", "adopt: bad-ticket", "adopt: refused", "adopt: unavailable",
        "adopt: bad-reply", "mint: shared record written", "adopt: shared record written",
        "mint: busy", "adopt: busy", "forget: busy")]
    # The marker is raised before the job logs its outcome, so a watcher check may come between.
    assert lines[15:17] in either_order(PREFIX + "forget: record removed", REACTION)
    assert lines[17:] in either_order(PREFIX + "forget: no record", REACTION)


def test_a_failing_store_is_no_vault_and_signed_out(server, pages, start):
    route_sign_in_calls(server)  # no keyring on the bus: the store cannot be reached
    shell = start()
    pages.wait_load("panel")
    assert pages.value("panel", "morvek_signin_state") == {"signed_in": False}
    assert pages.error("panel", "morvek_signin_mint", {"access": ACCESS_OK}) == "no-vault"
    assert pages.error("panel", "morvek_signin_share", {"ticket": TICKET_SHARE}) == "no-vault"
    assert pages.error("panel", "morvek_signin_forget") == "no-vault"
    assert signin_lines(shell) == [PREFIX + line for line in (
        "start: own sign-in (no-vault)", "mint: no-vault", "adopt: no-vault", "forget: no-vault")]


def test_switched_off_commands_do_nothing_but_forget_here_still_resets(server, pages, start,
                                                                        keyring, signin_dir):
    route_sign_in_calls(server)
    store_record(keyring, OLD)
    shell = start([panel_address("deep") + "#x"], env={"MORVEK_SHARED_SIGNIN": "0"})
    pages.wait_load("deep")
    assert pages.step("deep", "set-cookie", cookie="mk=deep; max-age=3600; path=/") == "mk=deep"
    assert pages.value("deep", "morvek_signin_state") == {"signed_in": False}
    assert pages.value("deep", "morvek_signin_mint", {"access": ACCESS_OK}) is False
    assert pages.value("deep", "morvek_signin_share", {"ticket": TICKET_SHARE}) is False
    assert pages.value("deep", "morvek_signin_forget") is False
    assert server.requests(path="/api/sso/ticket") == []
    assert signin_lines(shell) == [PREFIX + "start: off"]

    pages.send("deep", "invoke", cmd="morvek_signin_forget_here", args={})
    landed = pages.wait_load("panel")
    assert (landed["href"], landed["cookie"]) == (PANEL_URL, "")
    assert signin_lines(shell) == [PREFIX + "start: off",
                                   PREFIX + "forget: this app clears its cookies now"]
    same = stored_record(keyring) == json.loads(OLD)
    assert same and marker(signin_dir) is None


def test_other_windows_and_hosts_get_no_but_may_sign_out(server, pages, start, keyring,
                                                          signin_dir):
    route_sign_in_calls(server)
    store_record(keyring, OLD)
    shell = start()
    pages.wait_load("panel")
    assert pages.value("panel", "morvek_open_window", {
        "url": panel_address("battle"), "label": "morvek-battle-1", "title": "battle"}) is None
    pages.wait_load("battle")
    pages.step("panel", "navigate", url=f"https://{SECOND_HOST}/elsewhere?who=play")
    assert pages.wait_load("play")["href"] == f"https://{SECOND_HOST}/elsewhere?who=play"

    for who in ("battle", "play"):
        assert pages.error(who, "morvek_signin_state") == "no"
        assert pages.error(who, "morvek_signin_mint", {"access": ACCESS_OK}) == "no"
        assert pages.error(who, "morvek_signin_share", {"ticket": TICKET_SHARE}) == "no"
        assert pages.error(who, "morvek_signin_forget_here") == "no"
    assert server.requests(path="/api/sso/ticket") == []
    assert pages.value("play", "morvek_signin_forget") is True
    assert no_record(keyring), "forget left the record"
    assert pages.value("battle", "morvek_signin_forget") is False
    assert PREFIX + "forget: record removed" in signin_lines(shell)
    assert PREFIX + "forget: no record" in signin_lines(shell)


# -- sign-out elsewhere ----------------------------------------------------------------------


def reactions(shell) -> int:
    return sum(line == REACTION for line in shell.lines())


def either_order(first: str, second: str) -> list[list[str]]:
    return [[first, second], [second, first]]


def latest_load(pages, whos) -> tuple[str, dict]:
    """Which of these pages loaded last, with its load report."""
    everything = pages.server.reports()
    return max(((who, load) for who in whos for load in pages.loads(who)),
               key=lambda item: everything.index(item[1]))


@pytest.fixture
def marker_opens(signin_dir):
    """Every check of a shell's watcher reads the marker: its opens of the file are its ticks."""
    opens = FileOpens(signin_dir, "signed-out-at")
    yield opens
    opens.close()


def test_sign_out_elsewhere_resets_every_shell_once(server, pages, start, keyring, tmp_path,
                                                    marker_opens):
    route_sign_in_calls(server)
    opens = marker_opens
    a = start([panel_address("a")])
    b = start([panel_address("b")], env={"HOME": str(tmp_path / "home-b")})
    for who in ("a", "b"):
        assert pages.wait_load(who)["cookie"] == ""
        cookie = pages.step(who, "set-cookie", cookie=f"mk={who}; max-age=3600; path=/")
        assert cookie == f"mk={who}"

    signout = start(["--morvek-signout"])
    assert signout.wait_exit() == 0
    assert signout.stdout == "shared sign-in: signed out (no record)\n"
    for shell, who in ((a, "a"), (b, "b")):
        reloaded = reacted(shell, pages, who, 1, loads=1)
        assert (reloaded["href"], reloaded["cookie"]) == (panel_address(who), "")

    # Forget-here in a: a ends on the Panel URL by itself and its watcher does not react to its
    # own sign-out, while b reacts once more. The one exception: a check of a's that falls between
    # the forget job's marker write and forget-here's store of that value reacts as well, so its
    # line comes before forget-here's own; a then ends on the Panel URL or its Start URL,
    # whichever loads last, with its cookies cleared either way.
    own = [PREFIX + "forget: no record", PREFIX + "forget: this app clears its cookies now"]
    a_loads = len(pages.loads("panel")) + len(pages.loads("a"))
    pages.send("a", "invoke", cmd="morvek_signin_forget_here", args={})
    a.wait_output(own[1])
    forgotten = opens.mark()
    deadline = time.monotonic() + 30
    while len(pages.loads("panel")) + len(pages.loads("a")) == a_loads:
        assert time.monotonic() < deadline, "a loaded no page after forget-here"
        time.sleep(0.05)
    assert reacted(b, pages, "b", 2, loads=2)["href"] == panel_address("b")
    opens.wait(a.pid, 2, since=forgotten)  # two checks of a's: the first has ended
    after_first = signin_lines(a)[signin_lines(a).index(REACTION) + 1:]
    assert after_first in (own, [REACTION, *own], [own[0], REACTION, own[1]])
    a_reactions = reactions(a)
    shown, landed = latest_load(pages, ("panel", "a"))
    assert landed["cookie"] == ""
    if a_reactions == 1:
        assert (shown, landed["href"]) == ("panel", PANEL_URL)
    else:
        assert (shown, landed["href"]) in (("panel", PANEL_URL), ("a", panel_address("a")))

    # a's main window closes while a further window stays: its watcher ends at its next tick, so
    # a later sign-out is no news to a.
    assert pages.value(shown, "morvek_open_window", {
        "url": panel_address("battle"), "label": "morvek-battle-2", "title": "battle"}) is None
    pages.wait_load("battle")
    (main,) = [w for w in a.windows() if w.title != "battle"]
    before_close = opens.mark()
    main.close()
    deadline = time.monotonic() + 15
    while len(a.windows()) != 1:
        assert time.monotonic() < deadline, "the main window did not close"
        time.sleep(0.05)
    # a's next check finds the main window gone and ends the watcher; two checks of b's after it
    # make a whole watch interval, in which a watcher of a's that still ran would check again.
    opens.wait(a.pid, 1, since=before_close)
    opens.wait(b.pid, 2, since=opens.mark())
    again = start(["--morvek-signout"])
    assert again.wait_exit() == 0
    written = opens.mark()  # after the sign-out's own opens of the marker
    reacted(b, pages, "b", 3, loads=3)
    opens.wait(b.pid, 2, since=opens.mark())
    assert opens.count(a.pid, since=written) == 0, "a's watcher still reads the marker"
    assert a.running and reactions(a) == a_reactions
