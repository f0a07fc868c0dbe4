"""Starting the product binary as a user would, with a per-test HOME, locale, PATH and bus."""

from __future__ import annotations

import os
import signal
import subprocess
import threading
import time
from typing import Iterable

from private_bus import Keyring, SessionBus

from . import display
from .fakes import FakeTools

SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def process_tree(root: int) -> list[int]:
    """`root` and all its descendants, from /proc."""
    children: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat.rsplit(")", 1)[1].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def pid_alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def end_other_instances(shell: "Shell", timeout: float = 30.0) -> None:
    """Ends every process with a window that is not `shell`'s: a further instance that the shell
    started is no child the factory knows."""
    others = [w.pid for w in display.windows() if w.pid not in (shell.pid, 0) and pid_alive(w.pid)]
    for pid in others:
        os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + timeout
    while any(pid_alive(pid) for pid in others) and time.monotonic() < deadline:
        time.sleep(0.1)


class Shell:
    """One running product process. Output is collected as it comes."""

    def __init__(self, argv: list[str], env: dict[str, str], cwd: str):
        self.argv = argv
        self.env = env
        self.started = time.monotonic()
        self._out: dict[str, list[str]] = {"stdout": [], "stderr": []}
        self._cond = threading.Condition()
        self.process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        start_new_session=True)
        self.pid = self.process.pid
        self._readers = [threading.Thread(target=self._read, args=(name, stream), daemon=True)
                         for name, stream in (("stdout", self.process.stdout),
                                              ("stderr", self.process.stderr))]
        for reader in self._readers:
            reader.start()

    def _read(self, name: str, stream) -> None:
        for raw in iter(stream.readline, b""):
            with self._cond:
                self._out[name].append(raw.decode("utf-8", "replace"))
                self._cond.notify_all()
        stream.close()

    # -- output and exit ---------------------------------------------------------------------

    @property
    def stdout(self) -> str:
        with self._cond:
            return "".join(self._out["stdout"])

    @property
    def stderr(self) -> str:
        with self._cond:
            return "".join(self._out["stderr"])

    def lines(self, stream: str = "stderr") -> list[str]:
        with self._cond:
            return [line.rstrip("\n") for line in self._out[stream]]

    def wait_output(self, text: str, stream: str = "stderr", timeout: float = 30.0) -> str:
        """Waits for a line containing `text`; returns that line."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for line in self._out[stream]:
                    if text in line:
                        return line.rstrip("\n")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no {stream} line with {text!r} within {timeout} s")
                self._cond.wait(min(left, 0.2))

    def wait_exit(self, timeout: float = 30.0) -> int:
        """The exit code (negative: killed by that signal), once the process and its output ended.
        Raises TimeoutError if it is still running after `timeout` seconds."""
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.argv[0]} still running after {timeout} s") from None
        for reader in self._readers:
            reader.join(5)
        return code

    @property
    def running(self) -> bool:
        return self.process.poll() is None

    # -- windows -----------------------------------------------------------------------------

    def windows(self) -> list[display.Window]:
        return [w for w in display.windows() if w.pid == self.pid]

    def wait_windows(self, count: int = 1, timeout: float = 30.0) -> list[display.Window]:
        deadline = time.monotonic() + timeout
        while True:
            found = self.windows()
            if len(found) >= count:
                return found
            if time.monotonic() > deadline or not self.running:
                raise TimeoutError(f"{len(found)} of {count} window(s) after {timeout} s")
            time.sleep(0.05)

    def close_windows(self) -> None:
        for window in self.windows():
            window.close()

    def pids(self) -> list[int]:
        """The process and its children (the web engine's processes among them)."""
        return process_tree(self.pid) if self.running else []

    # -- stop --------------------------------------------------------------------------------

    def stop(self, timeout: float = 10.0) -> int:
        """Closes the windows and waits for the exit; ends the process tree if that does not work."""
        if self.running:
            self.close_windows()
            try:
                return self.wait_exit(timeout)
            except TimeoutError:
                pass
        self.kill()
        return self.wait_exit(timeout)

    def kill(self) -> None:
        for pid in reversed(process_tree(self.pid)):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


class ShellFactory:
    """Starts shells for one test. They share the test's HOME (so cookies and data persist across
    shells of the test), XDG_RUNTIME_DIR, fake tools and session bus.

        shell = shell_factory()                          the panel URL, as a user starts it
        shell = shell_factory(["https://app.morvek.example/x"], env={"MORVEK_SHARED_SIGNIN": "0"},
                              locale="fa_IR.UTF-8")
    """

    def __init__(self, binary: str, base_dir: str, bus: SessionBus, fakes: FakeTools):
        self.binary = binary
        self.base_dir = base_dir
        self.bus = bus
        self.fakes = fakes
        self.home = os.path.join(base_dir, "home")
        self.runtime_dir = os.path.join(base_dir, "run")
        for directory in (self.home, self.runtime_dir):
            os.makedirs(directory, mode=0o700, exist_ok=True)
        self.shells: list[Shell] = []

    def environment(self, env: dict[str, str] | None = None, locale: str = "C.UTF-8",
                    language: str | None = None) -> dict[str, str]:
        base = {
            "PATH": f"{self.fakes.dir}:{SYSTEM_PATH}",
            "HOME": self.home,
            "USER": "root",
            "LOGNAME": "root",
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "DISPLAY": os.environ["DISPLAY"],
            "LANG": locale,
            "LC_ALL": locale,
            # No accessibility bus in the test session: it is not what these tests look at.
            "NO_AT_BRIDGE": "1",
            **self.bus.env(),
        }
        if language is not None:
            base["LANGUAGE"] = language
        base.update(env or {})
        return {k: v for k, v in base.items() if v is not None}

    def __call__(self, args: Iterable[str] = (), env: dict[str, str] | None = None,
                 locale: str = "C.UTF-8", language: str | None = None,
                 binary: str | None = None) -> Shell:
        program = binary or self.binary
        if not os.access(program, os.X_OK):
            raise FileNotFoundError(f"{program} is not built (build the morvek-quorafen target)")
        shell = Shell([program, *args], self.environment(env, locale, language), self.home)
        self.shells.append(shell)
        return shell

    def with_keyring(self) -> Keyring:
        """Starts gnome-keyring on this test's bus (once), with an unlocked default collection
        stored under this test's HOME; shells started afterwards find the Secret Service."""
        if self.bus.keyring is None:
            self.bus.keyring = Keyring(self.bus, self.home, self.runtime_dir)
        return self.bus.keyring

    def stop_all(self) -> None:
        for shell in self.shells:
            if shell.running:
                shell.stop()
