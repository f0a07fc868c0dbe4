"""Shared sign-in where it meets the system, with the real shell: name servers that never answer,
a sign-in directory that another shell (or another user) made, another program's flock on that
directory, and the two guards of the sign-out watcher: the marker recorded at start and the check
when the main window gains focus. The times the cases measure are printed (pytest -s shows them).

Assertions never show a token or record text."""

from __future__ import annotations

import ctypes
import ctypes.util
import fcntl
import os
import select
import shlex
import socket
import stat
import struct
import subprocess
import threading
import time

import pytest

from harness import active_window_id
from test_signin import (PREFIX, SigninPages, assert_no_secrets, panel_address, reacted,
                         reactions, record_text, store_record, stored_record)

SIGN_OUT = "--morvek-signout"
REMOVED = "shared sign-in: signed out (record removed)\n"
NO_RECORD = "shared sign-in: signed out (no record)\n"
BUSY = "shared sign-in: sign-out failed (busy)\n"
NOBODY = 65534

REFRESH = "SYSTEMrefreshTOKEN-0123456789abcdef"  # recognisable: it must appear in no output
RECORD = record_text("u-system", REFRESH)


def now_millis() -> int:
    return time.time_ns() // 1_000_000


def read_marker(directory: str) -> str | None:
    try:
        with open(os.path.join(directory, "signed-out-at"), encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write_marker(directory: str, value: int) -> None:
    with open(os.path.join(directory, "signed-out-at"), "w", encoding="utf-8") as f:
        f.write(f"{value}\n")


@pytest.fixture
def signin_dir(tmp_path) -> str:
    return str(tmp_path / "signin")


@pytest.fixture
def start(shell_factory, signin_dir):
    """Starts the shell on this test's sign-in directory; checks all output for the token."""
    def launch(args=(), env: dict | None = None, binary: str | None = None):
        return shell_factory(list(args), env={"MORVEK_SIGNIN_DIR": signin_dir, **(env or {})},
                             binary=binary)
    yield launch
    assert_no_secrets(shell_factory.shells)
    for shell in shell_factory.shells:
        leaked = REFRESH in shell.stdout + shell.stderr
        assert not leaked, "the record's refresh token appeared in a shell's output"


def sign_out(start, **kwargs) -> tuple[int, str, str, float]:
    """Exit code, stdout, stderr and seconds of one --morvek-signout run without a display."""
    started = time.monotonic()
    shell = start([SIGN_OUT], env={"DISPLAY": None}, **kwargs)
    code = shell.wait_exit(60)
    return code, shell.stdout, shell.stderr, time.monotonic() - started


# -- name servers that never answer ----------------------------------------------------------------


class SilentNameServer:
    """Takes every question on port 53 of every loopback address and answers none."""

    def __init__(self):
        self._socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._socket.bind(("0.0.0.0", 53))
        self._socket.setblocking(False)
        self.questions = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._take, daemon=True)
        self._thread.start()

    def _take(self) -> None:
        while not self._stop.is_set():
            readable, _, _ = select.select([self._socket], [], [], 0.1)
            if readable:
                try:
                    self._socket.recv(1500)
                    self.questions += 1
                except BlockingIOError:
                    pass

    def close(self) -> None:
        self._stop.set()
        self._thread.join()
        self._socket.close()


@pytest.fixture
def silent_names():
    names = SilentNameServer()
    yield names
    names.close()


def behind_silent_name_servers(tmp_path, shell_binary: str, servers: int) -> str:
    """A starter for the shell in a mount namespace of its own where the service host is in no
    hosts file and resolv.conf names `servers` silent name servers, with the resolver's own
    waits (5 s a try, two tries a server)."""
    hosts = tmp_path / "hosts-localhost-only"
    hosts.write_text("127.0.0.1 localhost\n::1 localhost\n")
    resolv = tmp_path / f"resolv-{servers}.conf"
    resolv.write_text("".join(f"nameserver 127.0.0.{n}\n" for n in range(1, servers + 1)))
    inner = 'mount --bind "$1" /etc/hosts && mount --bind "$2" /etc/resolv.conf && shift 2 && ' \
            'exec "$@"'
    script = tmp_path / f"shell-behind-{servers}-silent-name-servers"
    script.write_text("#!/bin/sh\nexec unshare --mount --propagation private -- sh -c "
                      f"{shlex.quote(inner)} sh {shlex.quote(str(hosts))} "
                      f"{shlex.quote(str(resolv))} {shlex.quote(shell_binary)} \"$@\"\n")
    script.chmod(0o755)
    return str(script)


@pytest.mark.parametrize("servers", [1, 3])
def test_sign_out_ends_within_the_connect_limit_while_no_name_server_answers(
        start, keyring, silent_names, signin_dir, tmp_path, shell_binary, servers):
    store_record(keyring, RECORD)
    binary = behind_silent_name_servers(tmp_path, shell_binary, servers)
    before = now_millis()
    code, out, err, taken = sign_out(start, binary=binary)
    print(f"\n--morvek-signout with a record, {servers} silent name server(s): {taken:.2f} s")
    assert (code, out, err) == (0, REMOVED, "")
    # The logout's 4 s connect limit and the rest of the sign-out; a stalled lookup held it for
    # 10 s and more.
    assert taken < 6.0
    assert silent_names.questions > 0, "the logout's lookup never reached a name server"
    assert stored_record(keyring) is None
    assert int(read_marker(signin_dir)) >= before


def test_start_up_decides_within_the_connect_limit_while_no_name_server_answers(
        start, keyring, silent_names, signin_dir, tmp_path, shell_binary):
    store_record(keyring, RECORD)
    shell = start(binary=behind_silent_name_servers(tmp_path, shell_binary, 3))
    line = shell.wait_output(PREFIX + "start:", timeout=60)
    taken = time.monotonic() - shell.started
    print(f"\nstart-up decision with a record, 3 silent name servers: {taken:.2f} s")
    assert line == PREFIX + "start: own sign-in (offline)"
    # The refresh call's 4 s connect limit; a stalled lookup held the device lock (and the
    # window) for 28 s, past the 20 s after which other shells take the lock as stale.
    assert taken < 6.0
    assert not os.path.exists(os.path.join(signin_dir, "device.lock"))
    shell.wait_windows(1)
    unchanged = stored_record(keyring) == {"v": 1, "user_id": "u-system", "refresh_token": REFRESH,
                                           "updated_at": 1700000000000}
    assert unchanged, "the record changed"


# -- the sign-in directory -------------------------------------------------------------------------


def loose_dir(path: str) -> None:
    """As another shell of the user makes it under umask 002."""
    os.mkdir(path)
    os.chmod(path, 0o775)


def link_to_ours(path: str) -> None:
    os.mkdir(path + "-target", 0o700)
    os.symlink(path + "-target", path)


def other_users(path: str) -> None:
    os.mkdir(path, 0o700)
    os.chown(path, NOBODY, NOBODY)


@pytest.mark.parametrize("make, refusal", [
    (loose_dir, None),
    (link_to_ours, "Too many levels of symbolic links"),
    (other_users, "Permission denied"),
], ids=["ours-made-under-umask-002", "symbolic-link", "another-users"])
def test_a_sign_in_directory_made_elsewhere_is_used_or_refused_by_name(
        start, keyring, signin_dir, make, refusal):
    make(signin_dir)
    write_marker(signin_dir, 17)
    store_record(keyring, RECORD)
    code, out, err, _ = sign_out(start)
    if refusal is None:
        assert (code, out, err) == (0, REMOVED, "")
        assert stat.S_IMODE(os.lstat(signin_dir).st_mode) == 0o700
        assert int(read_marker(signin_dir)) > 17
        assert stored_record(keyring) is None
    else:
        line = f"{PREFIX}sign-in directory refused: {signin_dir} ({refusal})\n"
        assert (code, out, err) == (2, "", line + BUSY)
        assert read_marker(signin_dir) == "17\n"
        assert stored_record(keyring) is not None, "the record was touched"


# -- another program's flock on the directory ------------------------------------------------------


def test_a_stale_lock_under_another_programs_flock_is_busy_within_the_lock_wait(
        start, keyring, signin_dir):
    os.mkdir(signin_dir, 0o700)
    lock = os.path.join(signin_dir, "device.lock")
    with open(lock, "w", encoding="utf-8") as f:
        f.write("1\n")
    old = time.time() - 3600
    os.utime(lock, (old, old))
    planted = os.lstat(lock)
    store_record(keyring, RECORD)

    holder = os.open(signin_dir, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(holder, fcntl.LOCK_EX)
        code, out, err, taken = sign_out(start)
    finally:
        fcntl.flock(holder, fcntl.LOCK_UN)
        os.close(holder)
    print(f"\n--morvek-signout with a stale lock under another program's flock: {taken:.2f} s")
    assert (code, out, err) == (2, "", BUSY)
    assert 2.9 <= taken < 5.0, "busy once the 3 s lock wait has run out, not later"
    after = os.lstat(lock)
    assert (after.st_ino, after.st_mtime_ns) == (planted.st_ino, planted.st_mtime_ns)
    assert stored_record(keyring) is not None, "the record was touched"

    # With the flock let go, the stale lock is taken over at once.
    code, out, err, taken = sign_out(start)
    assert (code, out, err) == (0, REMOVED, "")
    assert taken < 3.0


# -- the sign-out watcher's guards -----------------------------------------------------------------


class MarkerReads:
    """The opens of the sign-in directory's signed-out-at file, seen through inotify: every check
    of a watcher reads it (and so does a writer)."""

    IN_OPEN = 0x20
    _EVENT = struct.Struct("iIII")

    def __init__(self, directory: str):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self._fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if libc.inotify_add_watch(self._fd, os.fsencode(directory), self.IN_OPEN) < 0:
            raise OSError(ctypes.get_errno(), "inotify_add_watch")
        self.times: list[float] = []

    def _drain(self) -> None:
        while True:
            try:
                data = os.read(self._fd, 65536)
            except BlockingIOError:
                return
            offset = 0
            while offset < len(data):
                _, _, _, length = self._EVENT.unpack_from(data, offset)
                start = offset + self._EVENT.size
                if data[start:start + length].rstrip(b"\0") == b"signed-out-at":
                    self.times.append(time.monotonic())
                offset = start + length

    def count(self) -> int:
        self._drain()
        return len(self.times)

    def wait(self, count: int, timeout: float = 10.0) -> float:
        """The time of the `count`-th open."""
        deadline = time.monotonic() + timeout
        while self.count() < count:
            left = deadline - time.monotonic()
            assert left > 0, f"the marker was read {len(self.times)} times, not {count}"
            select.select([self._fd], [], [], left)
        return self.times[count - 1]

    def close(self) -> None:
        os.close(self._fd)


@pytest.fixture
def pages(server) -> SigninPages:
    return SigninPages(server)


def test_a_sign_out_from_before_the_start_is_no_news_to_the_watcher(
        start, keyring, pages, signin_dir):
    """Another shell of the user (umask 002) made the directory and signed out before this shell
    started: its watcher leaves the page alone, and the next sign-out reaches it once."""
    loose_dir(signin_dir)
    write_marker(signin_dir, now_millis() - 60_000)
    reads = MarkerReads(signin_dir)
    try:
        shell = start()
        assert pages.wait_load("panel")["cookie"] == ""
        assert pages.step("panel", "set-cookie", cookie="mk=kept; max-age=3600; path=/") == \
            "mk=kept"
        # Two watcher checks after the cookie was set.
        reads.wait(reads.count() + 2)
        assert reactions(shell) == 0, "the watcher took the earlier sign-out for a new one"
        assert len(pages.loads("panel")) == 1

        code, out, err, _ = sign_out(start)
        assert (code, out, err) == (0, NO_RECORD, "")
        reloaded = reacted(shell, pages, "panel", 1, loads=1)
        assert reloaded["cookie"] == ""
        reads.wait(reads.count() + 2)
        assert reactions(shell) == 1
    finally:
        reads.close()


def activate(window) -> None:
    subprocess.run(["xdotool", "windowactivate", "--sync", str(int(window.id, 16))],
                   capture_output=True, timeout=10)


def test_the_main_window_gaining_focus_checks_for_a_sign_out_at_once(
        start, keyring, pages, signin_dir):
    """Right after a watcher check, a sign-out elsewhere and the main window's focus: the
    reaction comes from the focus check, well before the next watcher check 1.5 s on."""
    os.mkdir(signin_dir, 0o700)
    write_marker(signin_dir, 1)
    reads = MarkerReads(signin_dir)
    try:
        shell = start([panel_address("main")])
        pages.wait_load("main")
        (main,) = shell.wait_windows(1)
        assert pages.value("main", "morvek_open_window", {
            "url": panel_address("other"), "label": "morvek-battle-1", "title": "other"}) is None
        pages.wait_load("other")
        (other,) = [w for w in shell.wait_windows(2) if w.id != main.id]

        # A slow moment of the display could let the next watcher check come first: a few tries.
        for attempt in range(1, 4):
            activate(other)
            assert active_window_id() == other.id
            tick = reads.wait(reads.count() + 1)  # a watcher check has just run
            write_marker(signin_dir, now_millis())
            activate(main)
            while reactions(shell) < attempt and time.monotonic() < tick + 1.0:
                time.sleep(0.01)
            if reactions(shell) == attempt:
                print(f"\nfocus check reacted {time.monotonic() - tick:.2f} s after a watcher "
                      f"check (try {attempt})")
                break
            reacted(shell, pages, "main", attempt, loads=attempt)
        else:
            pytest.fail("every reaction waited for a watcher check: focus checked nothing")
        reloaded = pages.wait_load("main", index=attempt)
        assert reloaded["href"] == panel_address("main")
    finally:
        reads.close()
