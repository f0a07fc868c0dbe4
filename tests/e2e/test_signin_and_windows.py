"""Shared sign-in where it meets the windows, with the real shell: a job that outlives the window
it was started from, a page on another host of the maker that calls a sign-in command while it
sends the main window to the panel page, and the gate page after a start-up hand-off."""

from __future__ import annotations

import os
import threading
import time

from harness import (MAKER_DOMAIN, PANEL_PATH, PANEL_URL, SERVICE_HOST, SERVICE_ORIGIN, Response,
                     page)
from test_signin import (ACCESS_OK, HANDED, OLD, PREFIX, REFRESHED, TICKET_OK, assert_no_secrets,
                         no_record, route_sign_in_calls, store_record, stored_record)

OTHER_HOST = f"other.{MAKER_DOMAIN}"
FOREIGN_TOKEN = "FOREIGNaccessTOKEN-other-host-7777"


def test_closing_the_window_ends_it_at_once_while_its_mint_job_runs_to_its_end(
        server, shell_factory, keyring, tmp_path):
    signin_dir = str(tmp_path / "signin")
    lock = os.path.join(signin_dir, "device.lock")
    route_sign_in_calls(server)
    answer_ticket = threading.Event()

    def slow_ticket(request) -> Response:
        answer_ticket.wait(60)
        return Response.json({"ticket": TICKET_OK})

    server.route(SERVICE_HOST, "/api/sso/ticket", slow_ticket, method="POST")
    server.panel(page('await qf.report("mint", await qf.invoke("morvek_signin_mint", '
                      f'{{access: "{ACCESS_OK}"}}));'))
    shell = shell_factory(env={"MORVEK_SIGNIN_DIR": signin_dir})
    server.wait_request(SERVICE_HOST, "/api/sso/ticket")
    assert os.path.exists(lock), "the mint job holds no lock while it waits"

    (window,) = shell.wait_windows(1)
    window.close()
    closed = time.monotonic()
    deadline = closed + 10
    while shell.windows():
        assert time.monotonic() < deadline, "the window stays on screen while the job waits"
        time.sleep(0.02)
    gone_after = time.monotonic() - closed
    assert not answer_ticket.is_set() and shell.running, "the job ended before the window went"
    print(f"window gone {gone_after * 1000:.0f} ms after the close request")

    answer_ticket.set()
    server.wait_request(SERVICE_HOST, "/api/sso/client-session")
    assert shell.wait_exit(30) == 0
    assert not os.path.exists(lock), "the lock file is left behind"
    written = stored_record(keyring) is not None
    assert written, "the job that started did not run to its end"
    assert PREFIX + "mint: shared record written" in shell.lines()
    assert_no_secrets([shell])


ROUNDS = 12

# The panel page sends the window to the other host for the next round; the page there calls
# the mint command with its own token, a burst and then as fast as it can, while it sends the
# window back.
PANEL = page(f"""
const round = Number(new URLSearchParams(location.search).get("round") || 0);
await qf.report("panel", round);
if (round < {ROUNDS}) location.href = "https://{OTHER_HOST}/race?round=" + (round + 1);
""", title="panel")
ELSEWHERE = page(f"""
const round = new URLSearchParams(location.search).get("round");
let shown = true;
addEventListener("pagehide", () => {{ shown = false; }});
await qf.report("elsewhere", await qf.invoke("morvek_signin_mint", {{access: "{FOREIGN_TOKEN}"}}));
for (let i = 0; i < 300; i++) qf.invoke("morvek_signin_mint", {{access: "{FOREIGN_TOKEN}"}});
location.href = "{SERVICE_ORIGIN}{PANEL_PATH}?round=" + round;
while (shown) {{
  qf.invoke("morvek_signin_mint", {{access: "{FOREIGN_TOKEN}"}});
  await new Promise((resolve) => setTimeout(resolve, 0));
}}
""", title="elsewhere")


def test_a_page_elsewhere_never_mints_while_the_panel_page_commits(server, shell_factory,
                                                                    keyring, tmp_path):
    route_sign_in_calls(server)
    server.panel(PANEL)
    server.page(OTHER_HOST, "/race", ELSEWHERE)
    shell = shell_factory([f"{SERVICE_ORIGIN}{PANEL_PATH}?round=0"],
                          env={"MORVEK_SIGNIN_DIR": str(tmp_path / "signin")})
    for round_number in range(ROUNDS + 1):
        assert server.wait_report("panel", index=round_number, timeout=60) == round_number
    refused = server.reports("elsewhere")
    assert refused == [{"ok": False, "error": "no", "type": "string"}] * ROUNDS, refused
    foreign = [r for r in server.requests(path="/api/sso/ticket")
               if FOREIGN_TOKEN in (r.header("authorization") or "")]
    assert not foreign, f"{len(foreign)} ticket call(s) carried the other page's token"
    assert no_record(keyring), "the shared record holds the other page's session"
    (window,) = shell.windows()
    window.close()
    assert shell.wait_exit(30) == 0


def test_the_gate_page_after_a_hand_off_retries_the_start_url(server, shell_factory, keyring,
                                                               tmp_path):
    store_record(keyring, OLD)
    server.route(SERVICE_HOST, "/api/auth/refresh", REFRESHED, method="POST")
    server.route(SERVICE_HOST, "/api/sso/ticket", HANDED, method="POST")
    server.route(SERVICE_HOST, "/api/sso/session", Response.reset())
    server.panel(page('await qf.report("panel", location.href);'))
    shell = shell_factory(env={"MORVEK_SIGNIN_DIR": str(tmp_path / "signin")})
    shell.wait_output(PREFIX + "start: shared session → ticket hand-off")
    server.wait_request(SERVICE_HOST, "/api/sso/session")
    # The gate page's own retry, ten seconds on, goes to the start URL: the hand-off address
    # held a ticket that is spent.
    assert server.wait_report("panel", timeout=30) == PANEL_URL
    assert len(server.requests(path="/api/sso/session")) == 1
    assert_no_secrets([shell])
    shell.stop()
