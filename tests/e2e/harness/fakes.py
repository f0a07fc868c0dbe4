"""Recording stand-ins for the child tools the shell starts (reg, which, spd-say, xdg-open, cmd).

Each fake is a small script in a per-test directory that goes first on the shell's PATH. It appends
one JSON line per call ({"tool", "argv", "cwd"}) to a log and answers as configured.
"""

from __future__ import annotations

import json
import os
import time
from typing import Any

DEFAULT_TOOLS = ("reg", "which", "spd-say", "xdg-open", "cmd")
# Until a test says otherwise, the registry has no such value (as on a fresh machine); the other
# tools succeed quietly.
_DEFAULT_ANSWERS = {
    "reg": {"exit": 1,
            "stderr": "ERROR: The system was unable to find the specified registry key or value.\r\n"},
}
LOG_NAME = ".calls.jsonl"
ANSWERS_DIR = ".answers"

# The fake itself. Its name ($0) tells which tool it plays; `which` without a configured answer
# finds exactly the fakes that exist in its directory.
_FAKE_SCRIPT = r'''#!/usr/bin/python3
import json, os, sys, time
here = os.path.dirname(os.path.abspath(__file__))
name = os.path.basename(sys.argv[0])
line = json.dumps({"tool": name, "argv": sys.argv[1:], "cwd": os.getcwd()}) + "\n"
fd = os.open(os.path.join(here, ".calls.jsonl"), os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
os.write(fd, line.encode("utf-8", "surrogateescape"))
os.close(fd)
try:
    with open(os.path.join(here, ".answers", name + ".json"), encoding="utf-8") as f:
        config = json.load(f)
except FileNotFoundError:
    config = {}
answer = next((a for a in config.get("cases", []) if a["argv"] == sys.argv[1:]), config)
if "exit" not in answer and name == "which":
    found = [os.path.join(here, a) for a in sys.argv[1:]
             if not a.startswith("-") and os.access(os.path.join(here, a), os.X_OK)]
    answer = {"stdout": "".join(p + "\n" for p in found), "exit": 0 if found and
              len(found) == len([a for a in sys.argv[1:] if not a.startswith("-")]) else 1}
time.sleep(answer.get("delay", 0))
sys.stdout.write(answer.get("stdout", ""))
sys.stderr.write(answer.get("stderr", ""))
sys.stdout.flush()
sys.exit(answer.get("exit", 0))
'''


class FakeTools:
    """The fake tools of one test.

        fakes.set("reg", stdout="...", exit=0)           every call answers so
        fakes.set("reg", argv=["query", ...], stdout=..)  only a call with exactly these arguments
        fakes.remove("spd-say")                         the tool is absent: starting it fails
        fakes.add("mytool")                             one more recording tool
        fakes.calls("spd-say") -> [["-w", "hello"], ...]   arguments of each call, in order
        fakes.wait_call("xdg-open", timeout=10)
    `which` finds exactly the fakes that exist, unless it is given an answer itself.
    """

    def __init__(self, directory: str, tools: tuple[str, ...] = DEFAULT_TOOLS):
        self.dir = directory
        os.makedirs(os.path.join(directory, ANSWERS_DIR), exist_ok=True)
        self.log = os.path.join(directory, LOG_NAME)
        for tool in tools:
            self.add(tool, **_DEFAULT_ANSWERS.get(tool, {}))

    def path_of(self, name: str) -> str:
        return os.path.join(self.dir, name)

    def add(self, name: str, stdout: str = "", stderr: str = "", exit: int = 0,  # noqa: A002
            delay: float = 0.0) -> str:
        path = self.path_of(name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(_FAKE_SCRIPT)
        os.chmod(path, 0o755)
        if name != "which" or stdout or exit:
            self.set(name, stdout=stdout, stderr=stderr, exit=exit, delay=delay)
        return path

    def set(self, name: str, stdout: str = "", stderr: str = "", exit: int = 0,  # noqa: A002
            delay: float = 0.0, argv: list[str] | None = None) -> None:
        answer = {"stdout": stdout, "stderr": stderr, "exit": exit, "delay": delay}
        config = self._answers(name)
        if argv is None:
            config.update(answer)
        else:
            config.setdefault("cases", [])
            config["cases"] = [c for c in config["cases"] if c["argv"] != list(argv)]
            config["cases"].append({"argv": list(argv), **answer})
        with open(self._answer_file(name), "w", encoding="utf-8") as f:
            json.dump(config, f)

    def remove(self, name: str) -> None:
        for path in (self.path_of(name), self._answer_file(name)):
            if os.path.exists(path):
                os.remove(path)

    def script_text(self, name: str) -> str:
        """The text of a fake that records under `name` wherever it is put (e.g. as an installer
        file); it logs here and answers with this directory's answers for `name`."""
        return _FAKE_SCRIPT.replace(
            'here = os.path.dirname(os.path.abspath(__file__))', f'here = {self.dir!r}').replace(
            'name = os.path.basename(sys.argv[0])', f'name = {name!r}')

    def all_calls(self) -> list[dict[str, Any]]:
        try:
            with open(self.log, encoding="utf-8", errors="surrogateescape") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def calls(self, name: str) -> list[list[str]]:
        return [c["argv"] for c in self.all_calls() if c["tool"] == name]

    def wait_call(self, name: str, count: int = 1, timeout: float = 20.0) -> list[list[str]]:
        deadline = time.monotonic() + timeout
        while True:
            found = self.calls(name)
            if len(found) >= count:
                return found
            if time.monotonic() > deadline:
                raise TimeoutError(f"{name} was not called {count} time(s) within {timeout} s; "
                                   f"calls: {self.all_calls()}")
            time.sleep(0.05)

    def _answer_file(self, name: str) -> str:
        return os.path.join(self.dir, ANSWERS_DIR, name + ".json")

    def _answers(self, name: str) -> dict[str, Any]:
        try:
            with open(self._answer_file(name), encoding="utf-8") as f:
                return json.load(f)
        except FileNotFoundError:
            return {}
