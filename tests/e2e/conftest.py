"""Fixtures of the end-to-end suite (see README.md). Runs only inside run.sh's namespace."""

from __future__ import annotations

import os
import re

import pytest

from harness import FakeTools, SessionBus, ShellFactory, TestServer, screenshot

HERE = os.path.dirname(os.path.abspath(__file__))


def pytest_configure(config) -> None:
    if os.environ.get("QF_E2E_NAMESPACE") != "1":
        pytest.exit("the end-to-end suite runs inside its own namespace: use tests/e2e/run.sh",
                    returncode=2)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, f"qf_report_{report.when}", report)


def read_names(path: str) -> list[tuple[str, str, bool]]:
    """(name, address, untrusted) from names.txt."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if not parts or parts[0].startswith("#"):
                continue
            entries.append((parts[0], parts[1], len(parts) > 2 and parts[2] == "untrusted"))
    return entries


@pytest.fixture(scope="session")
def build_dir() -> str:
    return os.environ.get("QF_BUILD_DIR", os.path.join(HERE, "..", "..", "build", "dev"))


@pytest.fixture(scope="session")
def names() -> list[tuple[str, str, bool]]:
    return read_names(os.environ.get("QF_E2E_NAMES", os.path.join(HERE, "names.txt")))


@pytest.fixture(scope="session")
def tls_dir() -> str:
    return os.environ["QF_E2E_TLS_DIR"]


@pytest.fixture(scope="session")
def _https(tls_dir, names):
    server = TestServer(tls_dir, [n for (n, _, untrusted) in names if untrusted]).start()
    yield server
    server.stop()


@pytest.fixture
def server(_https) -> TestServer:
    """The HTTPS server on 127.0.0.1:443 and :8443, emptied for each test."""
    _https.reset()
    yield _https
    _https.reset()


@pytest.fixture
def bus(tmp_path) -> SessionBus:
    session = SessionBus(str(tmp_path / "bus"))
    yield session
    session.stop()


@pytest.fixture
def fakes(tmp_path) -> FakeTools:
    return FakeTools(str(tmp_path / "fakebin"))


@pytest.fixture
def shell_binary(build_dir) -> str:
    return os.path.join(build_dir, "src", "main", "morvek-quorafen")


@pytest.fixture
def shell_factory(request, tmp_path, shell_binary, bus, fakes) -> ShellFactory:
    factory = ShellFactory(shell_binary, str(tmp_path), bus, fakes)
    yield factory
    call = getattr(request.node, "qf_report_call", None)
    if call is not None and call.failed:
        _keep_evidence(request.node, factory)
    factory.stop_all()


@pytest.fixture
def keyring(shell_factory):
    """gnome-keyring on the test's bus; shells of the test see the Secret Service."""
    return shell_factory.with_keyring()


@pytest.fixture(scope="session")
def bare_webview(build_dir) -> str:
    path = os.path.join(build_dir, "tests", "e2e", "e2e_bare_webview")
    if not os.access(path, os.X_OK):
        pytest.fail(f"{path} is not built (build the e2e_bare_webview target)")
    return path


def _keep_evidence(node, factory: ShellFactory) -> None:
    """A screenshot and the shells' output of a failed test, under <build>/e2e-artifacts/."""
    build = os.environ.get("QF_BUILD_DIR")
    if not build:
        return
    folder = os.path.join(build, "e2e-artifacts", re.sub(r"[^A-Za-z0-9_.-]+", "_", node.nodeid))
    os.makedirs(folder, exist_ok=True)
    try:
        screenshot(os.path.join(folder, "screen.png"))
    except Exception as error:  # evidence is best effort; the test has failed already
        print(f"screenshot failed: {error}")
    for index, shell in enumerate(factory.shells):
        with open(os.path.join(folder, f"shell{index}.log"), "w", encoding="utf-8") as f:
            f.write(f"argv: {shell.argv}\n--- stdout\n{shell.stdout}\n--- stderr\n{shell.stderr}")
        print(f"--- shell {index} stderr (last lines)\n" + "\n".join(shell.lines()[-40:]))
    print(f"evidence kept in {folder}")
