"""Start-up of the real shell: the main window (maximised, its title by the interface language,
1280 x 800 when restored), what the page is told (__MK_PANEL_URL, __MK_BOOT_LANG), which address
opens for a first argument, the exit when the window closes, cookies across a restart, and the
sign-in switches that open no window."""

from __future__ import annotations

import os
import subprocess
import time

import pytest

from harness import PANEL_PATH, PANEL_URL, SERVICE_HOST, page

HERE = os.path.dirname(os.path.abspath(__file__))
PERSIAN_TITLE = "کورافن"
INSTALLER_KEY = "HKCU\\Software\\morvek\\Morvek-quorafen"
PERSIAN_INSTALLER = "\n    Installer Language    REG_SZ    1065\n"
# A deep link whose text holds a quotation mark, a backslash and a line separator.
DEEP_LINK = f'https://{SERVICE_HOST}{PANEL_PATH}?q="\\\u2028x'
DEEP_LINK_OPENED = f"https://{SERVICE_HOST}{PANEL_PATH}?q=%22\\%E2%80%A8x"


def serve_report_page(server) -> None:
    with open(os.path.join(HERE, "pages", "startup", "report.js"), encoding="utf-8") as f:
        html = page(f.read(), title="start")
    for path in (PANEL_PATH, f"{PANEL_PATH}/deep"):
        server.page(SERVICE_HOST, path, html)


def ok(outcome: dict):
    assert outcome.get("ok") is True, outcome
    return outcome["value"]


def normal_size_hints(window_id: str) -> str:
    return subprocess.run(["xprop", "-id", window_id, "WM_NORMAL_HINTS"], capture_output=True,
                          text=True, timeout=10).stdout


def restore(shell, window):
    """Unmaximises through the window manager, as the title bar's button does; the window as it
    then settles."""
    subprocess.run(["wmctrl", "-i", "-r", window.id, "-b", "remove,maximized_vert,maximized_horz"],
                   check=True, capture_output=True, timeout=10)
    deadline = time.monotonic() + 20
    while True:
        (now,) = shell.windows()
        if "MAXIMIZED_VERT" not in now.states() and (now.width, now.height) != (window.width,
                                                                                window.height):
            return now
        if time.monotonic() > deadline:
            return now
        time.sleep(0.1)


def test_persian_start_from_a_deep_link_maximised_and_restoring_to_its_size(server, shell_factory,
                                                                              fakes):
    serve_report_page(server)
    fakes.set("reg", stdout=PERSIAN_INSTALLER, exit=0)
    shell = shell_factory([DEEP_LINK], env={"MORVEK_SHARED_SIGNIN": "0"}, locale="fa_IR.UTF-8",
                          language="fa")
    start = server.wait_report("start", timeout=60)
    assert start["href"] == DEEP_LINK_OPENED
    assert start["panel"] == DEEP_LINK  # the argument's own text, through the quoting rule
    assert start["boot"] == "fa"
    assert ok(start["title"]) == PERSIAN_TITLE
    assert ok(start["maximized"]) is True
    assert fakes.calls("reg") == [["query", INSTALLER_KEY, "/v", "Installer Language"]]

    (window,) = shell.wait_windows(1)
    assert window.title == PERSIAN_TITLE
    assert {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= set(window.states())
    assert "minimum size: 480 by 360" in normal_size_hints(window.id)
    restored = restore(shell, window)
    assert (restored.width, restored.height) == (1280, 800)

    restored.close()
    assert shell.wait_exit(30) == 0


def test_english_start_without_installer_language_and_cookies_survive_a_restart(server,
                                                                               shell_factory,
                                                                               fakes):
    serve_report_page(server)
    fakes.remove("reg")  # no registry tool at all
    first = shell_factory(env={"MORVEK_SHARED_SIGNIN": "0"}, locale="en_US.UTF-8")
    start = server.wait_report("start", timeout=60)
    assert (start["href"], start["panel"], start["boot"]) == (PANEL_URL, PANEL_URL, "")
    assert ok(start["title"]) == "Quorafen"
    assert "qf_kept" not in start["cookies"]
    (window,) = first.wait_windows(1)
    assert window.title == "Quorafen"
    window.close()
    assert first.wait_exit(30) == 0

    again = shell_factory(env={"MORVEK_SHARED_SIGNIN": "0"}, locale="en_US.UTF-8")
    assert "qf_kept=yes" in server.wait_report("start", timeout=60, index=1)["cookies"]
    again.close_windows()
    assert again.wait_exit(30) == 0


# First arguments -> (address the main window opens, __MK_PANEL_URL).
START_URL_CASES = {
    "http": ([f"http://{SERVICE_HOST}{PANEL_PATH}?rule=http"], PANEL_URL, PANEL_URL),
    "other host": ([f"https://other.morvek.example{PANEL_PATH}?rule=host"], PANEL_URL, PANEL_URL),
    "port 8443": ([f"https://{SERVICE_HOST}:8443{PANEL_PATH}?rule=port"],
                  f"https://{SERVICE_HOST}:8443{PANEL_PATH}?rule=port",
                  f"https://{SERVICE_HOST}:8443{PANEL_PATH}?rule=port"),
    "explicit 443": ([f"https://{SERVICE_HOST}:443{PANEL_PATH}?rule=443"],
                     f"https://{SERVICE_HOST}{PANEL_PATH}?rule=443",
                     f"https://{SERVICE_HOST}:443{PANEL_PATH}?rule=443"),
    "capitals": (["HTTPS://APP.MORVEK.EXAMPLE/app/quorafen?rule=caps"],
                 f"https://{SERVICE_HOST}{PANEL_PATH}?rule=caps",
                 "HTTPS://APP.MORVEK.EXAMPLE/app/quorafen?rule=caps"),
    "other path, fragment": ([f"https://{SERVICE_HOST}{PANEL_PATH}/deep?x=1#part"],
                             f"https://{SERVICE_HOST}{PANEL_PATH}/deep?x=1#part",
                             f"https://{SERVICE_HOST}{PANEL_PATH}/deep?x=1#part"),
    "only the first counts": (["not a url", f"https://{SERVICE_HOST}{PANEL_PATH}?rule=second"],
                              PANEL_URL, PANEL_URL),
    "switch look-alike": (["--morvek-signout=1"], PANEL_URL, PANEL_URL),
}


@pytest.mark.parametrize("case", START_URL_CASES)
def test_start_url_rule(server, shell_factory, case):
    args, opened, announced = START_URL_CASES[case]
    serve_report_page(server)
    shell = shell_factory(args, env={"MORVEK_SHARED_SIGNIN": "0"})
    start = server.wait_report("start", timeout=60)
    assert (start["href"], start["panel"]) == (opened, announced)
    shell.close_windows()
    assert shell.wait_exit(30) == 0


@pytest.mark.parametrize("args, code", [
    (["--morvek-signin-state"], 0),
    ([PANEL_URL, "--morvek-signin-state"], 0),
    (["--morvek-signout"], 2),  # no Secret Service on the bus: sign-out fails, nothing is sent
])
def test_a_signin_switch_opens_no_window_and_sends_nothing(server, shell_factory, args, code):
    serve_report_page(server)
    shell = shell_factory(args)
    seen = []
    deadline = time.monotonic() + 30
    while shell.running and time.monotonic() < deadline:
        seen += shell.windows()
        time.sleep(0.02)
    assert shell.wait_exit(5) == code
    assert seen == []
    assert server.requests() == []
    assert server.reports() == []
