"""The harness itself, without the product: names, trust, the server, the display, the fakes and
the keyring behave as the product's tests rely on. The bare web view stands in for the shell."""

from __future__ import annotations

import json
import os
import socket
import subprocess

import pytest

from harness import PANEL_URL, Response, page, screenshot

HELLO = "https://app.morvek.example/hello"


def curl(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run(["curl", "-sS", "--max-time", "10", *args], capture_output=True,
                          text=True, timeout=20)


def test_listed_names_resolve_with_addrconfig(names):
    for name, address, _ in names:
        found = {info[4][0] for info in socket.getaddrinfo(name, 443, socket.AF_UNSPEC,
                                                           socket.SOCK_STREAM, 0,
                                                           socket.AI_ADDRCONFIG)}
        assert found == {address}, name


def test_unlisted_name_does_not_resolve():
    with pytest.raises(socket.gaierror):
        socket.getaddrinfo("missing.morvek.example", 443, flags=socket.AI_ADDRCONFIG)


@pytest.mark.parametrize("url, exit_code", [
    ("https://app.morvek.example/ping", 0),
    ("https://play.morvek.example:8443/ping", 0),
    ("https://foreign.example.net/ping", 0),
    ("https://badcert.morvek.example/ping", 60),  # certificate from an unknown CA
    ("https://closed.morvek.example/ping", 7),  # resolves, connection refused
    ("https://missing.morvek.example/ping", 6),  # does not resolve
    ("https://app.morvek.example/reset", 56),  # the server resets the connection
    ("http://app.morvek.example/ping", 0),  # plain http on port 80
])
def test_curl_trusts_the_test_ca_through_the_system_bundle(server, url, exit_code):
    for host in ("app.morvek.example", "play.morvek.example", "foreign.example.net"):
        server.page(host, "/ping", "pong")
    server.route("app.morvek.example", "/reset", Response.reset())
    result = curl(url)
    assert result.returncode == exit_code, result.stderr
    if exit_code == 0:
        assert result.stdout == "pong"


def test_server_routes_records_and_reports(server):
    server.json("app.morvek.example", "/api/sso/ticket", {"error": "busy"}, status=503,
                method="POST")
    server.route("app.morvek.example", "/echo",
                 lambda r: Response.json({"host": r.host, "port": r.port, "q": r.arg("q")}))
    posted = curl("-X", "POST", "-H", "Content-Type: application/json", "-d", '{"a": 1}',
                  "-w", "%{http_code}", "https://app.morvek.example/api/sso/ticket?x=1")
    assert posted.stdout == '{"error": "busy"}503'
    echoed = curl("https://app.morvek.example:8443/echo?q=%C3%A9")
    assert json.loads(echoed.stdout) == {"host": "app.morvek.example", "port": 8443, "q": "é"}
    assert curl("-w", "%{http_code}", "-o", "/dev/null",
                "https://play.morvek.example/echo").stdout == "404"

    (ticket,) = server.requests(path="/api/sso/ticket")
    assert (ticket.method, ticket.port, ticket.target) == ("POST", 443, "/api/sso/ticket?x=1")
    assert ticket.header("content-type") == "application/json"
    assert ticket.json() == {"a": 1}
    assert [r.host for r in server.requests(path="/echo")] == ["app.morvek.example",
                                                               "play.morvek.example"]

    curl("-X", "POST", "-d", '{"done": true}', "https://other.morvek.example/__report?name=x")
    assert server.wait_report("x", timeout=5) == {"done": True}
    assert server.requests(path="/__report") == []


def test_bare_web_view_loads_a_page_over_tls_and_the_page_reports(server, shell_factory,
                                                                  bare_webview):
    server.page("app.morvek.example", "/hello", page(
        'document.title = "hello";'
        'await qf.report("result", {origin: location.origin, api: await qf.invoke("x")});'))
    shell = shell_factory([HELLO, "--print-title"], binary=bare_webview)
    assert server.wait_report("result") == {"origin": "https://app.morvek.example",
                                            "api": {"ok": False, "missing": True}}
    shell.wait_output("committed", stream="stdout")
    (window,) = shell.wait_windows(1)
    assert window.title == "bare web view"
    assert "MAXIMIZED_VERT" in window.states()  # opens like the shell's main window
    assert window.frame_extents()[2] > 0  # openbox decorates it
    shot = screenshot(os.path.join(shell_factory.base_dir, "screen.png"))
    with open(shot, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"
    window.close()
    assert shell.wait_exit(20) == 0
    assert "title hello" in shell.stdout
    (hello,) = server.requests(path="/hello")
    assert hello.header("user-agent", "").find("AppleWebKit") >= 0


# What the web engine sees for the gate page's cases: the namespace must produce exactly these.
@pytest.mark.parametrize("url, line", [
    ("https://missing.morvek.example/", "failed g-resolver-error-quark"),
    ("https://closed.morvek.example/", "failed g-io-error-quark 39"),  # connection refused
    ("https://badcert.morvek.example/", "tls-failed"),
    ("https://app.morvek.example/reset", "failed g-io-error-quark 44"),  # reset by peer
])
def test_bare_web_view_sees_the_failure_cases(server, shell_factory, bare_webview, url, line):
    server.route("app.morvek.example", "/reset", Response.reset())
    shell = shell_factory([url, "--exit-on-finish"], binary=bare_webview)
    assert shell.wait_exit(30) == 3
    assert line in shell.stdout


def test_fake_tools_record_and_answer(shell_factory, fakes):
    fakes.set("reg", argv=["query", "HKCU\\Software\\x"], stdout="value\n", exit=0)
    fakes.remove("cmd")
    env = shell_factory.environment()
    script = 'which spd-say; which cmd; reg query "HKCU\\Software\\x"; reg other; echo "rc=$?"'
    out = subprocess.run(["sh", "-c", script], env=env, capture_output=True, text=True,
                         timeout=20).stdout
    assert out.splitlines() == [fakes.path_of("spd-say"), "value", "rc=1"]
    assert fakes.calls("which") == [["spd-say"], ["cmd"]]
    assert fakes.calls("reg") == [["query", "HKCU\\Software\\x"], ["other"]]
    fakes.set("reg", exit=1)
    assert fakes.calls("cmd") == []


def test_keyring_on_the_private_bus(shell_factory, bus):
    env = shell_factory.environment()
    missing = subprocess.run(["secret-tool", "lookup", "service", "s"], env=env,
                             capture_output=True, timeout=20)
    assert missing.returncode != 0  # no Secret Service until the test asks for one

    keyring = shell_factory.with_keyring()
    keyring.store({"service": "s", "account": "shared"}, '{"v":1}')
    found = subprocess.run(["secret-tool", "lookup", "service", "s"], env=env,
                           capture_output=True, timeout=20)
    assert found.stdout == b'{"v":1}'
    keyring.lock()
    assert keyring.lookup({"service": "s"}) is None


def test_shell_runs_in_the_harness(server, shell_factory):
    """The product as a user starts it: the panel page loads with the page API, whose rejections
    arrive as plain strings, and closing the window ends the process with 0."""
    server.panel(page('await qf.report("result", {href: location.href,'
                      ' api: typeof (window.__MORVEK_SHELL__ || {}).invoke,'
                      ' unknown: await qf.invoke("no_such_command", {})});'))
    shell = shell_factory(env={"MORVEK_SHARED_SIGNIN": "0"})
    result = server.wait_report("result", timeout=60)
    assert result["href"] == PANEL_URL
    assert result["api"] == "function"
    assert result["unknown"]["ok"] is False and result["unknown"]["type"] == "string"
    (window,) = shell.wait_windows(1)
    window.close()
    assert shell.wait_exit(30) == 0
