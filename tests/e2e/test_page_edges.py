"""Edges a user of the real shell meets: the update commands from a page that is not the
application's own, a link to a scheme the web view does not show, a web process that ends, and
the embedded origin out of a remote page's reach."""

from __future__ import annotations

import os
import signal
import subprocess
import threading
import time

from harness import MAKER_DOMAIN, PANEL_PATH, SERVICE_HOST, SERVICE_ORIGIN, Response, page
from harness.shell import process_tree

SHELL_ENV = {"MORVEK_SHARED_SIGNIN": "0"}
OTHER_HOST = f"other.{MAKER_DOMAIN}"
NOT_OWN = {"ok": False, "error": "update: not the application's own page", "type": "string"}

# Every load reports itself with an id of its own, then answers the test's pings with that id, so
# that the test can tell whether the document is still the same one.
PINGED = page("""
const load = Math.random().toString(36).slice(2);
await qf.report("load", {load, href: location.href});
for (;;) {
  try {
    const step = await (await fetch("/__edges/ping", {cache: "no-store"})).json();
    if (step !== null) await qf.report("pong", {load, href: location.href, step});
  } catch (e) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
""", title="edges", body='<a id="link" href="mailto:someone@example.org?subject=hello" '
                         'style="position:fixed;inset:0;display:block">write</a>')


class Pings:
    """The test's side of PINGED: each ping() is answered by the page that is shown then."""

    def __init__(self, server, host: str = SERVICE_HOST):
        self.server = server
        self._cond = threading.Condition()
        self._waiting: list[int] = []
        self._seq = 0
        server.route(host, "/__edges/ping", self._next)

    def _next(self, _request) -> Response:
        with self._cond:
            if not self._cond.wait_for(lambda: self._waiting, timeout=0.5):
                return Response.json(None)
            return Response.json(self._waiting.pop(0))

    def ping(self) -> dict:
        with self._cond:
            self._seq += 1
            seq = self._seq
            self._waiting.append(seq)
            self._cond.notify_all()
        return self.server.wait_report("pong", index=seq - 1)


def web_processes(shell) -> list[int]:
    found = []
    for pid in process_tree(shell.pid):
        try:
            with open(f"/proc/{pid}/comm", encoding="utf-8") as f:
                if f.read().strip().startswith("WebKitWebProces"):
                    found.append(pid)
        except OSError:
            continue
    return found


def test_update_commands_answer_only_the_applications_own_page(server, shell_factory, tmp_path):
    server.page(OTHER_HOST, "/update", page("""
      await qf.report("result", {
        begin: await qf.invoke("morvek_update_begin", {filename: "evil.appimage", total: 1}),
        chunk: await qf.invoke("morvek_update_chunk", {data: "QQ=="}),
        install: await qf.invoke("morvek_update_install", {}),
      });"""))
    server.panel(page(f'location.href = "https://{OTHER_HOST}/update";'))
    shell = shell_factory(env={**SHELL_ENV, "TMPDIR": str(tmp_path)})
    assert server.wait_report("result") == {"begin": NOT_OWN, "chunk": NOT_OWN, "install": NOT_OWN}
    assert not [name for name in os.listdir(tmp_path) if name.startswith("morvek-update")]
    shell.stop()


def test_a_mail_link_goes_to_the_desktop_handler_and_the_page_stays(server, shell_factory, fakes,
                                                                     tmp_path):
    data_home = tmp_path / "data"
    applications = data_home / "applications"
    applications.mkdir(parents=True)
    fakes.add("mailer")
    (applications / "mailer.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Mailer\nExec=mailer %u\n"
        "MimeType=x-scheme-handler/mailto;\n", encoding="utf-8")
    (applications / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/mailto=mailer.desktop\n", encoding="utf-8")
    pings = Pings(server)
    server.panel(PINGED)
    shell = shell_factory(env={**SHELL_ENV, "XDG_DATA_HOME": str(data_home)})
    loaded = server.wait_report("load")

    # A page alone cannot start a program: only a user's click can.
    assert pings.ping()["load"] == loaded["load"]
    (window,) = shell.wait_windows(1)
    subprocess.run(["xdotool", "mousemove", "--window", window.id, "200", "200", "click", "1"],
                   check=True, timeout=10)
    assert fakes.wait_call("mailer") == [["mailto:someone@example.org?subject=hello"]]
    after = pings.ping()
    assert (after["load"], after["href"]) == (loaded["load"], loaded["href"]), "the page went away"

    server.panel(page('location.href = "tel:+15550100"; await qf.report("asked", true);'))
    with_script = shell_factory(env={**SHELL_ENV, "XDG_DATA_HOME": str(data_home)})
    assert server.wait_report("asked")
    with_script.wait_output("ignored a tel: navigation that no user action asked for")
    assert fakes.calls("mailer") == [["mailto:someone@example.org?subject=hello"]]
    shell.stop()
    with_script.stop()


def test_a_lost_web_process_loads_the_start_url_again_at_most_once_in_ten_seconds(server,
                                                                               shell_factory):
    start = f"{SERVICE_ORIGIN}{PANEL_PATH}?deep=1"
    server.panel(PINGED)
    server.page(SERVICE_HOST, "/elsewhere", PINGED)
    shell = shell_factory([start], env=SHELL_ENV)
    first = server.wait_report("load")
    assert first["href"] == start
    Pings(server)  # answers nothing; the pages only need the route
    shell_process = shell.pid

    def kill_and_wait(index: int) -> tuple[dict, float]:
        (process,) = web_processes(shell)
        killed = time.monotonic()
        os.kill(process, signal.SIGKILL)
        loaded = server.wait_report("load", index=index, timeout=30)
        return loaded, time.monotonic() - killed

    again, took = kill_and_wait(1)
    assert again["href"] == start and again["load"] != first["load"]
    print(f"the panel reported again {took * 1000:.0f} ms after its web process was killed")
    line = "the web process of window `main` crashed; loading its page again"
    assert line in shell.stderr
    restarted = time.monotonic()
    third, _ = kill_and_wait(2)
    assert third["href"] == start
    assert time.monotonic() - restarted >= 9.5, "restarted again within ten seconds"
    assert shell.running and shell.pid == shell_process
    shell.stop()


def test_a_remote_page_cannot_open_the_embedded_origin(server, shell_factory):
    server.panel(page("""
      const before = location.href;
      try { location.href = "morvek-app://localhost/index.html"; } catch (e) {}
      // A navigation that went ahead would have ended this document by now.
      await new Promise((resolve) => setTimeout(resolve, 1500));
      await qf.report("stayed", location.href === before);"""))
    shell = shell_factory(env=SHELL_ENV)
    assert server.wait_report("stayed") is True
    assert len(server.reports("stayed")) == 1
    shell.stop()


def test_the_website_data_and_cache_are_the_users_alone(server, shell_factory):
    server.panel(page('await qf.report("loaded", true);'))
    shell = shell_factory(env=SHELL_ENV)
    assert server.wait_report("loaded")
    shell.stop()
    identifier = "example.morvek.desktop.quorafen"
    for base in (".local/share", ".cache"):
        folder = os.path.join(shell_factory.home, base, identifier)
        mode = os.stat(folder).st_mode & 0o777
        assert mode == 0o700, f"{base}/{identifier} is {oct(mode)}"
