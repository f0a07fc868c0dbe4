#!/usr/bin/env python3
"""A private D-Bus session bus, and gnome-keyring on it where a test needs the Secret Service: the
one bus of every suite.

The bus has no service files, so nothing starts on it by itself: without a keyring there is no
Secret Service on the bus at all (the credential store's no-access case).

As a module (the end-to-end harness): `SessionBus` and `Keyring`. As a program (the C++ suites):

    private_bus.py [--keyring] -- PROGRAM [ARGUMENTS...]

runs PROGRAM with a throwaway HOME, XDG directories and runtime directory on a bus of its own,
with gnome-keyring and an unlocked login keyring as default collection when --keyring is given,
and passes on its exit code. Everything it started ends with it.
"""

from __future__ import annotations

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

SECRETS_NAME = "org.freedesktop.secrets"
SECRETS_PATH = "/org/freedesktop/secrets"
LOGIN_COLLECTION = "/org/freedesktop/secrets/collection/login"
KEYRING_PASSWORD = "test-keyring"  # a throwaway keyring's password, not a secret of anyone


def _end(process: subprocess.Popen) -> None:
    """Terminates a daemon of ours and reaps it; kills it if it does not go within 5 s."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _wait(predicate, timeout: float, what: str) -> None:
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise TimeoutError(f"{what} did not come up within {timeout} s")
        time.sleep(0.02)


class SessionBus:
    def __init__(self, directory: str):
        os.makedirs(directory, mode=0o700, exist_ok=True)
        self.dir = directory
        socket_path = os.path.join(directory, "bus")
        config = os.path.join(directory, "bus.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(_BUS_CONFIG.format(socket=socket_path))
        self._process = subprocess.Popen(
            ["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self._process.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon gave no address")
        self.keyring: Keyring | None = None

    def env(self) -> dict[str, str]:
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def call(self, destination: str, path: str, method: str, *args: str) -> str:
        """dbus-send --print-reply; `method` is interface.Member, args in dbus-send's notation."""
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", f"--dest={destination}", path, method, *args],
            env={**os.environ, **self.env()}, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            raise RuntimeError(f"{method}: {result.stderr.strip()}")
        return result.stdout

    def has_owner(self, name: str) -> bool:
        try:
            reply = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.NameHasOwner", f"string:{name}")
        except RuntimeError:
            return False
        return "boolean true" in reply

    def stop(self) -> None:
        if self.keyring is not None:
            self.keyring.stop()
        _end(self._process)


class Keyring:
    """gnome-keyring-daemon (secrets component) on a private bus, with an unlocked login keyring
    as the default collection, stored under `home`."""

    def __init__(self, bus: SessionBus, home: str, runtime_dir: str):
        self.bus = bus
        self._env = {**os.environ, **bus.env(), "HOME": home, "XDG_RUNTIME_DIR": runtime_dir,
                     "XDG_DATA_HOME": os.path.join(home, ".local", "share")}
        self._process = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=self._env)
        self._process.stdin.write(KEYRING_PASSWORD.encode())
        self._process.stdin.close()
        _wait(lambda: bus.has_owner(SECRETS_NAME), 10, "gnome-keyring-daemon")
        _wait(lambda: LOGIN_COLLECTION in self._default_alias(), 10, "the login keyring")

    def _default_alias(self) -> str:
        try:
            return self.bus.call(SECRETS_NAME, SECRETS_PATH, "org.freedesktop.Secret.Service.ReadAlias",
                                 "string:default")
        except RuntimeError:
            return ""

    def store(self, attributes: dict[str, str], secret: str | bytes, label: str = "e2e item") -> None:
        """Stores an item in the default collection (secret-tool). Put "xdg:schema" among the
        attributes to match a libsecret schema's lookups."""
        data = secret.encode("utf-8") if isinstance(secret, str) else secret
        self._secret_tool(["store", f"--label={label}", *self._pairs(attributes)], data)

    def lookup(self, attributes: dict[str, str]) -> bytes | None:
        result = subprocess.run(["secret-tool", "lookup", *self._pairs(attributes)], env=self._env,
                                capture_output=True, timeout=10)
        return result.stdout if result.returncode == 0 else None

    def clear(self, attributes: dict[str, str]) -> None:
        subprocess.run(["secret-tool", "clear", *self._pairs(attributes)], env=self._env,
                       capture_output=True, timeout=10)

    def lock(self) -> None:
        """Locks the login collection; opening it again would need a prompt."""
        self.bus.call(SECRETS_NAME, SECRETS_PATH, "org.freedesktop.Secret.Service.Lock",
                      f"array:objpath:{LOGIN_COLLECTION}")

    def stop(self) -> None:
        _end(self._process)

    def _secret_tool(self, args: list[str], stdin: bytes) -> None:
        result = subprocess.run(["secret-tool", *args], input=stdin, env=self._env,
                                capture_output=True, timeout=10)
        if result.returncode != 0:
            raise RuntimeError(f"secret-tool {args[0]} failed: {result.stderr.decode(errors='replace')}")

    @staticmethod
    def _pairs(attributes: dict[str, str]) -> list[str]:
        return [part for key, value in attributes.items() for part in (key, value)]


def run(command: list[str], keyring: bool) -> int:
    """Runs `command` on a fresh bus (with a keyring if asked) and a throwaway home; its exit code."""
    work = tempfile.mkdtemp(prefix="qf-bus.")
    home = os.path.join(work, "home")
    runtime = os.path.join(work, "runtime")
    for directory in (home, runtime):
        os.makedirs(directory, mode=0o700)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL")}
    env.update({"HOME": home, "XDG_RUNTIME_DIR": runtime,
                "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                "XDG_CACHE_HOME": os.path.join(home, ".cache")})
    # CTest ends a test that runs too long with SIGTERM first: the bus and keyring go with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    bus = None
    try:
        bus = SessionBus(os.path.join(work, "bus"))
        if keyring:
            bus.keyring = Keyring(bus, home, runtime)
        return subprocess.run(command, env={**env, **bus.env()}, check=False).returncode
    finally:
        if bus is not None:
            bus.stop()
        shutil.rmtree(work, ignore_errors=True)


def main() -> int:
    parser = argparse.ArgumentParser(description="Runs a program on a private session bus.")
    parser.add_argument("--keyring", action="store_true",
                        help="serve the Secret Service with gnome-keyring on that bus")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program to run")
    code = run(command, args.keyring)
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main())
