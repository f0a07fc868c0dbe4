"""Which processes open a file in a folder, in the order they do it (fanotify; the suite runs as
root). A shell's sign-out watcher reads the sign-out marker at every check, so its opens of the
marker are the watcher's own ticks: a test waits for them instead of sleeping for a tick."""

from __future__ import annotations

import ctypes
import os
import select
import struct
import time

_FAN_CLASS_NOTIF = 0x0
_FAN_CLOEXEC = 0x1
_FAN_NONBLOCK = 0x2
_FAN_MARK_ADD = 0x1
_FAN_OPEN = 0x20
_FAN_EVENT_ON_CHILD = 0x08000000
_AT_FDCWD = -100
_EVENT = struct.Struct("IBBHQii")  # event_len, vers, reserved, metadata_len, mask, fd, pid

_libc = ctypes.CDLL(None, use_errno=True)
_libc.fanotify_init.argtypes = [ctypes.c_uint, ctypes.c_uint]
_libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int,
                                ctypes.c_char_p]


class FileOpens:
    """Opens of `directory`/`name`, by process id. `mark()` is a point in their sequence;
    `count(pid, since)` and `wait(pid, count, since)` look at the opens after it."""

    def __init__(self, directory: str, name: str):
        self.name = name
        self._fd = _libc.fanotify_init(_FAN_CLASS_NOTIF | _FAN_CLOEXEC | _FAN_NONBLOCK,
                                       os.O_RDONLY | os.O_CLOEXEC)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "fanotify_init failed")
        if _libc.fanotify_mark(self._fd, _FAN_MARK_ADD, _FAN_OPEN | _FAN_EVENT_ON_CHILD,
                               _AT_FDCWD, directory.encode()) != 0:
            error = ctypes.get_errno()
            os.close(self._fd)
            raise OSError(error, f"fanotify_mark failed on {directory}")
        self._pids: list[int] = []

    def _drain(self) -> None:
        """Takes every event the kernel holds: an open that has happened is counted."""
        while True:
            try:
                data = os.read(self._fd, 64 * 1024)
            except BlockingIOError:
                return
            offset = 0
            while offset + _EVENT.size <= len(data):
                length, _, _, _, _, event_fd, pid = _EVENT.unpack_from(data, offset)
                if event_fd >= 0:
                    try:
                        opened = os.readlink(f"/proc/self/fd/{event_fd}")
                    finally:
                        os.close(event_fd)
                    if os.path.basename(opened) == self.name:
                        self._pids.append(pid)
                offset += length

    def mark(self) -> int:
        self._drain()
        return len(self._pids)

    def count(self, pid: int, since: int = 0) -> int:
        self._drain()
        return self._pids[since:].count(pid)

    def wait(self, pid: int, count: int, since: int, timeout: float = 30.0) -> None:
        """Waits until process `pid` has opened the file `count` times after `since`."""
        deadline = time.monotonic() + timeout
        while self.count(pid, since) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"process {pid} opened {self.name} "
                                   f"{self.count(pid, since)} of {count} time(s) in {timeout} s")
            select.select([self._fd], [], [], left)

    def close(self) -> None:
        os.close(self._fd)
