"""Addresses that the web engine takes as they are (a lone "%", a byte that is no UTF-8) with the
real shell: the start URL opens, the page's commands answer after the document's address
changes to such a text, and a further instance starts on one."""

from __future__ import annotations

import pytest

from harness import PANEL_PATH, SERVICE_HOST, end_other_instances, page

STRAY_PERCENT = ["?q=100%", "?q=%E2%80", "?q=%00", "?name=caf%E9"]

# Reports where it was loaded and what morvek_app_ready answered there; the first instance then
# moves its address within the document and asks again, and starts a further instance on an
# address with a stray percent sign, which only reports.
PROBE = page(r"""
const second = location.search.includes("second=1");
await qf.report(second ? "second" : "loaded", {
  href: location.href,
  ready: await qf.invoke("morvek_app_ready"),
});
if (second) return;
const step = await (await fetch("/__addresses/step", { cache: "no-store" })).json();
if (step === "replace") {
  history.replaceState(null, "", "/app/quorafen?x=%zz&q=5%");
  await qf.report("replaced", {
    href: location.href,
    ready: await qf.invoke("morvek_app_ready"),
    title: await qf.invoke("window.title"),
    opened: await qf.invoke("morvek_open_app_window",
                            { url: "https://app.morvek.example/app/quorafen?off=50%&second=1" }),
  });
}
""", title="addresses")


@pytest.mark.parametrize("query", STRAY_PERCENT)
def test_a_start_url_with_a_stray_percent_opens_the_panel(server, shell_factory, query):
    server.panel(PROBE)
    server.json(SERVICE_HOST, "/__addresses/step", "none")
    start = f"https://{SERVICE_HOST}{PANEL_PATH}{query}"
    shell = shell_factory([start], env={"MORVEK_SHARED_SIGNIN": "0"})
    loaded = server.wait_report("loaded")
    assert loaded == {"href": start, "ready": {"ok": True, "value": None}}
    (window,) = shell.wait_windows(1)
    window.close()
    assert shell.wait_exit(30) == 0


def test_commands_answer_after_the_address_changes_and_a_further_instance_starts(server,
                                                                                 shell_factory):
    server.panel(PROBE)
    server.json(SERVICE_HOST, "/__addresses/step", "replace")
    shell = shell_factory([f"https://{SERVICE_HOST}{PANEL_PATH}?q=100%"],
                          env={"MORVEK_SHARED_SIGNIN": "0"})
    try:
        replaced = server.wait_report("replaced")
        assert replaced["href"] == f"https://{SERVICE_HOST}/app/quorafen?x=%zz&q=5%"
        assert replaced["ready"] == {"ok": True, "value": None}
        assert replaced["title"]["ok"] is True, replaced["title"]
        assert replaced["opened"] == {"ok": True, "value": None}
        second = server.wait_report("second")
        assert second == {"href": f"https://{SERVICE_HOST}/app/quorafen?off=50%&second=1",
                          "ready": {"ok": True, "value": None}}
    finally:
        end_other_instances(shell)
    (window,) = shell.windows()
    window.close()
    assert shell.wait_exit(30) == 0
