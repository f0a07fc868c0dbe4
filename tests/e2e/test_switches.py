"""The command-line sign-in switches of the shipped binary: one short process per case, answering
from the real keyring, the real sign-in directory and the service host's logout, never opening a
window.

Every run but one has DISPLAY unset: a program that started GTK would fail there, so an exact
answer proves the switch never reached the display. That is also why the two WebKitGTK variables
cannot be looked at from outside: the entry sets them only on its way to GTK, and a switch run
starts no child process that could inherit them.
"""

from __future__ import annotations

import json
import os
import re
import threading
import time

import pytest

from harness import SERVICE_HOST, Response, windows

SERVICE = "example.morvek.desktop.signin"
RECORD_ATTRS = {"xdg:schema": SERVICE, "service": SERVICE, "account": "shared"}
RECORD_LABEL = f"shared.{SERVICE}"
LOGOUT_PATH = "/api/auth/logout"

# Recognisable, so that a leak into any output is found.
TOKEN = "E2E-FAKE-REFRESH-TOKEN-7f3a9c41"
USER_ID = "u-e2e"
RECORD = json.dumps({"v": 1, "user_id": USER_ID, "refresh_token": TOKEN,
                     "updated_at": 1_700_000_000_000}, separators=(",", ":"))
RECORD_AS_ARRAY = json.dumps([1, USER_ID, TOKEN, 5], separators=(",", ":"))
NOT_A_RECORD = {
    "version 2": RECORD.replace('"v":1', '"v":2'),
    "not JSON": f"not json {TOKEN}",
    "short token": RECORD.replace(TOKEN, "short"),
}

STATE = "--morvek-signin-state"
SIGN_OUT = "--morvek-signout"
SIGNED_IN = "shared sign-in: signed in\n"
SIGNED_OUT = "shared sign-in: signed out\n"
REMOVED = "shared sign-in: signed out (record removed)\n"
NO_RECORD = "shared sign-in: signed out (no record)\n"
BUSY = "shared sign-in: sign-out failed (busy)\n"
NO_VAULT = "shared sign-in: sign-out failed (no-vault)\n"


class Signin:
    """The switches' world for one test: the sign-in directory, the store and the logout."""

    def __init__(self, shell_factory, server, tmp_path):
        self.factory = shell_factory
        self.server = server
        self.dir = str(tmp_path / "signin")
        self.keyring = None
        server.route(SERVICE_HOST, LOGOUT_PATH, Response(status=204), method="POST")

    def with_keyring(self) -> "Signin":
        self.keyring = self.factory.with_keyring()
        return self

    def run(self, *args: str, env: dict[str, str | None] | None = None,
            display: bool = False, timeout: float = 20.0) -> tuple[int, str, str, float]:
        """Exit code, stdout, stderr and seconds taken of one switch run."""
        environment = {"MORVEK_SIGNIN_DIR": self.dir, **(env or {})}
        if not display:
            environment["DISPLAY"] = None
        started = time.monotonic()
        shell = self.factory(list(args), env=environment)
        code = shell.wait_exit(timeout)
        taken = time.monotonic() - started
        out, err = shell.stdout, shell.stderr
        # Checked before any assertion could print the output.
        leaked = any(secret in text for secret in (TOKEN, RECORD, RECORD_AS_ARRAY)
                     for text in (out, err))
        assert not leaked, "a token or record text appeared in the switch's output"
        return code, out, err, taken

    # -- the store ---------------------------------------------------------------------------

    def store(self, text: str) -> None:
        self.keyring.store(RECORD_ATTRS, text, label=RECORD_LABEL)

    def stored(self) -> bytes | None:
        return self.keyring.lookup({"service": SERVICE, "account": "shared"})

    def assert_stored(self, text: str) -> None:
        same = self.stored() == text.encode()
        assert same, "the stored entry was changed"

    def assert_no_entry(self) -> None:
        gone = self.stored() is None
        assert gone, "the stored entry is still there"

    # -- the sign-in directory ---------------------------------------------------------------

    def path(self, name: str) -> str:
        return os.path.join(self.dir, name)

    def make_dir(self) -> None:
        os.makedirs(self.dir, mode=0o700, exist_ok=True)

    def write_marker(self, text: str) -> None:
        self.make_dir()
        with open(self.path("signed-out-at"), "w", encoding="utf-8") as f:
            f.write(text)

    def marker_text(self) -> str | None:
        try:
            with open(self.path("signed-out-at"), encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def assert_marker_raised(self, above: int) -> None:
        text = self.marker_text()
        assert text is not None and re.fullmatch(r"[1-9][0-9]*\n", text), text
        assert int(text) > above

    # -- the service host --------------------------------------------------------------------

    def logouts(self):
        return self.server.requests(path=LOGOUT_PATH)

    def assert_one_logout(self) -> None:
        (logout,) = self.logouts()
        assert (logout.method, logout.host, logout.port) == ("POST", SERVICE_HOST, 443)
        expected = json.dumps({"everywhere": True, "refreshToken": TOKEN}, separators=(",", ":"))
        exact = logout.body == expected.encode()
        assert exact, "the logout body is not the everywhere logout of the stored token"


@pytest.fixture
def signin(shell_factory, server, tmp_path) -> Signin:
    return Signin(shell_factory, server, tmp_path)


def now_millis() -> int:
    return time.time_ns() // 1_000_000


# -- the state query ---------------------------------------------------------------------------

@pytest.mark.parametrize("stored, line", [
    pytest.param(None, SIGNED_OUT, id="nothing"),
    pytest.param(RECORD, SIGNED_IN, id="record"),
    pytest.param(RECORD_AS_ARRAY, SIGNED_IN, id="record as array"),
    *[pytest.param(text, SIGNED_OUT, id=name) for name, text in NOT_A_RECORD.items()],
])
def test_state_query_tells_whether_a_valid_record_is_stored(signin, stored, line):
    signin.with_keyring()
    if stored is not None:
        signin.store(stored)
    assert signin.run(STATE)[:3] == (0, line, "")
    if stored is not None:
        signin.assert_stored(stored)
    else:
        signin.assert_no_entry()
    assert signin.logouts() == []
    assert signin.marker_text() is None


@pytest.mark.parametrize("args", [
    [STATE, SIGN_OUT],
    [SIGN_OUT, STATE],
    [f"https://{SERVICE_HOST}/app/quorafen?x=1", SIGN_OUT, "extra", STATE],
], ids=["state first", "sign-out first", "among other arguments"])
def test_both_switches_answer_the_state_and_leave_the_record(signin, args):
    signin.with_keyring().store(RECORD)
    assert signin.run(*args)[:3] == (0, SIGNED_IN, "")
    signin.assert_stored(RECORD)
    assert signin.logouts() == []
    assert signin.marker_text() is None


@pytest.mark.parametrize("look_alike", ["--MORVEK-SIGNOUT", "--morvek-signout=1", "-morvek-signout",
                                       "-morvek-signin-state", "--morvek-signin-state "])
def test_an_argument_that_only_looks_like_a_switch_starts_the_program(signin, look_alike):
    """Also the control of the runs above: without a switch, the program goes for the display."""
    signin.with_keyring().store(RECORD)
    code, out, err, _ = signin.run(look_alike)
    assert code != 0 and "cannot open the display" in err
    assert "shared sign-in" not in out + err
    signin.assert_stored(RECORD)
    assert signin.logouts() == []


# -- the sign-out ------------------------------------------------------------------------------

def test_sign_out_logs_out_everywhere_removes_the_record_and_raises_the_marker(signin):
    signin.with_keyring().store(RECORD)
    before = now_millis()
    assert signin.run(SIGN_OUT)[:3] == (0, REMOVED, "")
    signin.assert_one_logout()
    signin.assert_no_entry()
    signin.assert_marker_raised(above=before - 1)
    assert not os.path.exists(signin.path("device.lock")), "the lock is released"
    assert signin.run(STATE)[:3] == (0, SIGNED_OUT, "")


@pytest.mark.parametrize("stored", [None, NOT_A_RECORD["version 2"]],
                         ids=["nothing", "not a record"])
def test_sign_out_without_a_record_sends_no_logout_but_raises_the_marker(signin, stored):
    signin.with_keyring()
    if stored is not None:
        signin.store(stored)
    ahead = now_millis() + 86_400_000  # a marker from a clock set ahead: it still grows
    signin.write_marker(f"{ahead}\n")
    assert signin.run(SIGN_OUT)[:3] == (0, NO_RECORD, "")
    assert signin.logouts() == []
    signin.assert_no_entry()
    assert signin.marker_text() == f"{ahead + 1}\n"


def test_sign_out_after_a_start_url_signs_out_and_opens_no_window(signin):
    """The one run with the display reachable: it must not open a window on it either."""
    signin.with_keyring().store(RECORD)
    shown_before = {w.id for w in windows()}
    code, out, err, _ = signin.run(f"https://{SERVICE_HOST}/app/quorafen?next=1#top", SIGN_OUT,
                                   display=True)
    assert (code, out, err) == (0, REMOVED, "")
    assert not {w.id for w in windows()} - shown_before, "a window appeared"
    signin.assert_one_logout()
    signin.assert_no_entry()


def test_sign_out_is_busy_while_another_holder_keeps_the_lock(signin):
    signin.with_keyring().store(RECORD)
    signin.write_marker("17\n")
    lock = signin.path("device.lock")
    with open(lock, "w", encoding="utf-8") as f:
        f.write("1\n")
    stop = threading.Event()

    def keep_fresh() -> None:
        while not stop.wait(0.5):
            os.utime(lock)

    holder = threading.Thread(target=keep_fresh, daemon=True)
    holder.start()
    try:
        code, out, err, taken = signin.run(SIGN_OUT)
    finally:
        stop.set()
        holder.join()
    assert (code, out, err) == (2, "", BUSY)
    assert taken >= 2.9, "busy only once the whole lock wait has run out"
    assert os.path.exists(lock), "another holder's lock is left alone"
    signin.assert_stored(RECORD)
    assert signin.marker_text() == "17\n"
    assert signin.logouts() == []


def test_without_a_secret_service_state_is_signed_out_and_sign_out_has_no_vault(signin):
    # The test's bus has no service files: nothing answers for the Secret Service.
    signin.write_marker("17\n")
    assert signin.run(STATE)[:3] == (0, SIGNED_OUT, "")
    assert signin.run(SIGN_OUT)[:3] == (2, "", NO_VAULT)
    assert signin.marker_text() == "17\n"
    assert not os.path.exists(signin.path("device.lock")), "the lock is released"
    assert signin.logouts() == []


@pytest.mark.parametrize("value", ["0", " 0 "])
def test_the_shared_signin_switch_changes_nothing(signin, value):
    env = {"MORVEK_SHARED_SIGNIN": value}
    signin.with_keyring().store(RECORD)
    assert signin.run(STATE, env=env)[:3] == (0, SIGNED_IN, "")
    before = now_millis()
    assert signin.run(SIGN_OUT, env=env)[:3] == (0, REMOVED, "")
    signin.assert_one_logout()
    signin.assert_marker_raised(above=before - 1)
    assert signin.run(STATE, env=env)[:3] == (0, SIGNED_OUT, "")
    assert signin.run(SIGN_OUT, env=env)[:3] == (0, NO_RECORD, "")
    assert len(signin.logouts()) == 1
