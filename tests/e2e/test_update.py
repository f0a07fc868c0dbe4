"""Self-update with the real shell: the panel page streams an installer in Base64 chunks, sees the
progress events, and has it started; the shell then exits. Faults leave the download as it was.

The page (pages/update/driver.js) runs the steps this test hands it one at a time."""

from __future__ import annotations

import base64
import hashlib
import itertools
import json
import os
import queue
import stat
import subprocess

import pytest

from harness import SERVICE_HOST, Response, page

HERE = os.path.dirname(os.path.abspath(__file__))
MiB = 1024 * 1024
NOBODY = 65534
DOWNLOAD_DIR = f"morvek-update-{os.geteuid()}"  # one per user in the shared temporary directory
NO_DOWNLOAD = "no download in progress"
INCOMPLETE = "incomplete download"


def chunk_bytes(index: int, size: int, header: bytes = b"") -> bytes:
    """The page's chunk `index` (see driver.js)."""
    pattern = bytes((j * 31 + index * 7) & 0xFF for j in range(256))
    data = (pattern * (size // 256 + 1))[:size]
    if index == 0 and header:
        data = header + data[len(header):]
    return data


def progress(received: int, total: int) -> str:
    """The compact payload text the page must see, in its key order."""
    percent = -1 if total == 0 else min(100, int(received * 100 / total + 0.5))
    return json.dumps({"received": received, "total": total, "percent": percent},
                      separators=(",", ":"))


class UpdatePage:
    """The panel page of one shell, driven step by step."""

    def __init__(self, server, shell_factory, tmpdir: str):
        self.server = server
        self.tmpdir = tmpdir
        self.download_dir = os.path.join(tmpdir, DOWNLOAD_DIR)
        self._steps: queue.Queue = queue.Queue()
        self._seq = itertools.count()
        self._answers = 0
        server.route(SERVICE_HOST, "/__update/next", self._next)
        with open(os.path.join(HERE, "pages", "update", "driver.js"), encoding="utf-8") as f:
            server.panel(page(f.read(), title="update"))
        self.shell = shell_factory(env={"MORVEK_SHARED_SIGNIN": "0", "TMPDIR": tmpdir})

    def _next(self, _request) -> Response:
        try:
            return Response.json(self._steps.get(timeout=0.5))
        except queue.Empty:
            return Response.json(None)

    def step(self, op: str, timeout: float = 60, **fields):
        seq = next(self._seq)
        self._steps.put({"op": op, "seq": seq, **fields})
        answer = self.server.wait_report("answer", timeout=timeout, index=self._answers)
        self._answers += 1
        assert answer["seq"] == seq
        return answer["result"]

    def invoke(self, cmd: str, args: dict | None = None) -> dict:
        return self.step("invoke", cmd=cmd, args=args or {})

    def ok(self, cmd: str, args: dict | None = None):
        answer = self.invoke(cmd, args)
        assert answer["ok"], f"{cmd}: {answer}"
        return answer["value"]

    def error(self, cmd: str, args: dict | None = None) -> str:
        answer = self.invoke(cmd, args)
        assert not answer["ok"], f"{cmd} succeeded: {answer}"
        assert answer["type"] == "string"
        return answer["error"]

    def events(self, count: int = 0) -> list[str]:
        return self.step("events", count=count)

    def path(self, name: str) -> str:
        return os.path.join(self.download_dir, name)


@pytest.fixture
def update_page(server, shell_factory, tmp_path):
    def start(tmpdir: str | None = None) -> UpdatePage:
        tmpdir = tmpdir or str(tmp_path / "tmp")
        os.makedirs(tmpdir, exist_ok=True)
        return UpdatePage(server, shell_factory, tmpdir)
    return start


def test_streamed_appimage_is_run_and_the_shell_exits(update_page, tmp_path):
    record = tmp_path / "installer-ran"
    header = (f'#!/bin/sh\nprintf "%s\\n" "$#" "$0" > {record}\nexit 0\n').encode()
    chunks, total = 32, 32 * MiB
    updates = update_page()
    name = "Quorafen-1.0.1.AppImage"

    streamed = updates.step("stream", filename=f"https://{SERVICE_HOST}/dl/{name}", total=total,
                            chunks=chunks, chunk_size=MiB, header=header.decode())
    path = updates.path(name)
    assert streamed["begin"] == {"ok": True, "value": path}
    assert streamed["failures"] == []
    assert streamed["events"] == [progress(i * MiB, total) for i in range(1, chunks + 1)]
    assert json.loads(streamed["events"][3])["percent"] == 13  # 12.5 rounds away from zero

    expected = hashlib.sha256(b"".join(chunk_bytes(i, MiB, header) for i in range(chunks)))
    with open(path, "rb") as f:
        assert hashlib.sha256(f.read()).hexdigest() == expected.hexdigest()
    assert os.stat(updates.download_dir).st_mode & 0o777 == 0o700

    # The answer reaches the page before the shell ends.
    assert updates.ok("morvek_update_install") == path
    assert updates.shell.wait_exit(30) == 0
    assert record.read_text().splitlines() == ["0", path]
    assert os.stat(path).st_mode & 0o777 == 0o700


def test_deb_goes_to_xdg_open(update_page, fakes):
    updates = update_page()
    path = updates.ok("morvek_update_begin", {"filename": "quorafen_1.0.1_amd64.deb"})
    assert path == updates.path("quorafen_1.0.1_amd64.deb")
    assert updates.ok("morvek_update_chunk", {"data": "TWFu\nTWFu"}) is None
    assert updates.events(1) == [progress(6, 0)]

    assert updates.ok("morvek_update_install") == path
    assert fakes.wait_call("xdg-open") == [[path]]
    assert updates.shell.wait_exit(30) == 0


def test_exe_without_cmd_fails_and_the_shell_goes_on(update_page, fakes):
    fakes.remove("cmd")
    updates = update_page()
    path = updates.ok("morvek_update_begin", {"filename": "C:\\Temp\\Quorafen Setup.EXE",
                                              "total": 3})
    assert path == updates.path("QuorafenSetup.EXE")
    updates.ok("morvek_update_chunk", {"data": "TWFu"})

    error = updates.error("morvek_update_install")
    assert error.startswith("Failed to start installer: ") and "No such file or directory" in error
    assert updates.shell.running

    # The download is kept: with `cmd` there, the same installer starts.
    fakes.add("cmd")
    assert updates.ok("morvek_update_install") == path
    assert fakes.wait_call("cmd") == [["/C", "start", "", path, "/S", "/UPDATE", "/R"]]
    assert updates.shell.wait_exit(30) == 0


def test_chunk_and_install_need_a_download(update_page):
    updates = update_page()
    assert updates.error("morvek_update_chunk", {"data": "TWFu"}) == NO_DOWNLOAD
    assert updates.error("morvek_update_install") == NO_DOWNLOAD
    for args in ({}, {"filename": None}, {"filename": "a.exe", "total": -1},
                 {"filename": "a.exe", "total": 2.5}, {"filename": "a.exe", "total": "3"}):
        assert updates.invoke("morvek_update_begin", args)["ok"] is False, args
    assert updates.error("morvek_update_begin", {"filename": "notes.txt"}) == \
        "unsupported installer kind"
    assert updates.error("morvek_update_begin", {"filename": "dl/"}) == "bad installer name"
    assert updates.error("morvek_update_chunk", {"data": "TWFu"}) == NO_DOWNLOAD
    assert updates.events() == []


def test_bad_base64_and_size_mismatch_leave_the_download(update_page):
    updates = update_page()
    path = updates.ok("morvek_update_begin", {"filename": "setup.msi", "total": 10})
    updates.ok("morvek_update_chunk", {"data": "TWFu"})
    assert updates.error("morvek_update_chunk", {"data": "TW-u"}) == "bad base64"
    assert updates.error("morvek_update_chunk", {"data": "TWFu_"}) == "bad base64"
    updates.ok("morvek_update_chunk", {"data": "TWFuTWE="})  # "=" ends the chunk: 4 + 1 symbols
    assert updates.events(2) == [progress(3, 10), progress(8, 10)]
    with open(path, "rb") as f:
        assert f.read() == b"ManManMa"
    updates.ok("morvek_update_chunk", {"data": "T"})  # no byte, still an event
    assert updates.events(1) == [progress(8, 10)]
    assert updates.error("morvek_update_install") == "size mismatch"

    # begin again empties the file and starts the count over.
    assert updates.ok("morvek_update_begin", {"filename": "setup.msi"}) == path
    assert os.path.getsize(path) == 0
    assert updates.error("morvek_update_install") == INCOMPLETE
    assert updates.shell.running


def test_file_deleted_before_a_chunk_and_before_install(update_page):
    updates = update_page()
    path = updates.ok("morvek_update_begin", {"filename": "setup.deb"})
    updates.ok("morvek_update_chunk", {"data": "TWFu"})
    os.remove(path)
    assert updates.error("morvek_update_chunk", {"data": "TWFu"}) == "No such file or directory"
    assert not os.path.exists(path)  # a chunk never creates the file
    assert updates.error("morvek_update_install") == INCOMPLETE
    assert updates.events(1) == [progress(3, 0)]
    assert updates.shell.running


def test_full_disk_keeps_the_count(update_page, tmp_path):
    small = tmp_path / "small"
    small.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", str(small)],
                   check=True)
    try:
        updates = update_page(str(small))
        path = updates.ok("morvek_update_begin", {"filename": "setup.exe"})
        updates.ok("morvek_update_chunk", {"data": "TWFu"})
        error = updates.error("morvek_update_chunk",
                              {"data": base64.b64encode(bytes(2 * MiB)).decode()})
        assert error == "No space left on device"
        # Bytes that reached the disk stay; the count does not move.
        assert os.path.getsize(path) > 3
        updates.ok("morvek_update_chunk", {"data": ""})
        assert updates.events(2) == [progress(3, 0), progress(3, 0)]
        assert updates.error("morvek_update_install") == INCOMPLETE
        updates.shell.stop()
    finally:
        subprocess.run(["umount", "-l", str(small)], check=False)


@pytest.mark.parametrize("make", [
    lambda d: (os.mkdir(d + "-elsewhere", 0o700), os.symlink(d + "-elsewhere", d)),
    lambda d: (os.mkdir(d, 0o700), os.chown(d, NOBODY, NOBODY)),
    lambda d: (os.mkdir(d, 0o700), os.chmod(d, 0o777)),
], ids=["symlink", "other-owner", "world-writable"])
def test_a_taken_download_directory_is_passed_over_for_a_fresh_private_one(
        update_page, tmp_path, fakes, make):
    """Someone else made this user's download directory first: the download still works, in a
    directory nobody else can have made, and nothing reaches the taken one."""
    tmpdir = tmp_path / "tmp"
    tmpdir.mkdir()
    taken = str(tmpdir / DOWNLOAD_DIR)
    make(taken)
    before = os.lstat(taken)
    updates = update_page(str(tmpdir))

    path = updates.ok("morvek_update_begin", {"filename": "setup.deb"})
    fresh = os.path.dirname(path)
    assert (os.path.basename(path), os.path.dirname(fresh)) == ("setup.deb", str(tmpdir))
    assert os.path.basename(fresh).startswith(DOWNLOAD_DIR + "-")
    info = os.lstat(fresh)
    assert stat.S_ISDIR(info.st_mode) and info.st_mode & 0o7777 == 0o700
    assert info.st_uid == os.geteuid()
    assert updates.ok("morvek_update_chunk", {"data": "TWFu"}) is None
    with open(path, "rb") as f:
        assert f.read() == b"Man"

    after = os.lstat(taken)
    assert (after.st_mode, after.st_uid) == (before.st_mode, before.st_uid)
    assert os.listdir(taken) == []
    # The download keeps its path to the end.
    assert updates.ok("morvek_update_install") == path
    assert fakes.wait_call("xdg-open") == [[path]]
    assert updates.shell.wait_exit(30) == 0
