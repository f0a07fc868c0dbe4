"""The window commands in the real shell: the main page drives `morvek_window_ctl` on its own window
and opens further windows with `morvek_open_window`, measuring with the window shell's built-in
reads. One launch runs a whole table of cases."""

from __future__ import annotations

import json
import os

from harness import PANEL_URL, SERVICE_HOST, page

PROBE_JS = open(os.path.join(os.path.dirname(__file__), "pages", "window", "probe.js"),
                encoding="utf-8").read()
SHELL_ENV = {"MORVEK_SHARED_SIGNIN": "0"}
UNKNOWN_OP = "morvek_window_ctl: unknown op"
NULL_ANSWER = {"ok": True, "value": None}

# name, arguments, expected answer (None: resolved with null; a text: rejected with it; "ARG <key>":
# the shell's argument error, which names the key and the command), expected part of the state.
CTL_CASES = [
    ("size defaults", {"op": "size"}, None,
     {"width": 1280, "height": 800, "maximized": False, "fullscreen": False, "centred": True}),
    # 320 x 240 is asked for; the main window's own minimum size holds it at 480 x 360.
    ("size too small", {"op": "size", "width": 100, "height": 100}, None,
     {"width": 480, "height": 360}),
    ("size too large", {"op": "size", "width": 100000, "height": 100000}, None,
     {"width": 7680, "height": 4320}),
    ("size negative", {"op": "size", "width": -50, "height": -1e9}, None,
     {"width": 480, "height": 360}),
    ("fullscreen", {"op": "fullscreen"}, None, {"fullscreen": True}),
    ("size leaves full screen", {"op": "size", "width": 1000, "height": 700}, None,
     {"width": 1000, "height": 700, "fullscreen": False, "maximized": False, "centred": True}),
    ("frameless", {"op": "frameless"}, None, {"decorated": False}),
    ("framed", {"op": "framed"}, None, {"decorated": True}),
    ("maximize", {"op": "maximize"}, None, {"maximized": True}),
    ("width as a string", {"op": "size", "width": "800"}, "ARG width", {"maximized": True}),
    ("height of the wrong kind for close", {"op": "close", "height": True}, "ARG height",
     {"maximized": True}),
    ("no op", {"width": 800}, "ARG op", {"maximized": True}),
    ("op in other case", {"op": "Size"}, UNKNOWN_OP, {"maximized": True}),
    ("empty op", {"op": ""}, UNKNOWN_OP, {"maximized": True}),
    ("op with a blank", {"op": "size "}, UNKNOWN_OP, {"maximized": True}),
    ("front", {"op": "front"}, None, {"maximized": True}),
    ("size after maximize", {"op": "size", "width": 900, "height": 600}, None,
     {"width": 900, "height": 600, "maximized": False}),
]

CTL_PAGE = PROBE_JS + r"""
const cases = %s;
const results = [];
const matches = (state, want) => Object.keys(want).every((k) => state[k] === want[k]);
for (const [name, args, , want] of cases) {
  const answer = await qf.invoke("morvek_window_ctl", args);
  const state = await waitState((s) => matches(s, want));
  results.push({ name, answer, state });
}
await qf.report("ctl", results);
"""


def check_answer(command: str, answer: dict, expected: str | None) -> None:
    if expected is None:
        assert answer == NULL_ANSWER
    elif expected.startswith("ARG "):
        assert answer["ok"] is False and answer["type"] == "string"
        assert expected[4:] in answer["error"] and command in answer["error"]
    else:
        assert answer == {"ok": False, "error": expected, "type": "string"}


def test_window_ctl_table(server, shell_factory):
    server.panel(page(CTL_PAGE % json.dumps(CTL_CASES)))
    shell = shell_factory(env=SHELL_ENV)
    results = server.wait_report("ctl", timeout=120)
    assert [r["name"] for r in results] == [c[0] for c in CTL_CASES]
    for (name, _, expected, want), result in zip(CTL_CASES, results):
        check_answer("morvek_window_ctl", result["answer"], expected)
        assert {k: result["state"][k] for k in want} == want, name
    (window,) = shell.windows()
    window.close()
    assert shell.wait_exit(30) == 0


FURTHER = f"https://{SERVICE_HOST}/app/quorafen/w/"
FURTHER_NAMES = ("filtered", "first", "second", "long", "untitled", "titled", "port", "small",
                 "game", "ctl")
LONG_LABEL = "morvekbattle" + "x" * 48  # 60 letters
OPEN_REFUSED = "morvek_open_window: foreign host refused"

# name, arguments, expected answer (as for CTL_CASES), label expected among the windows after it.
OPEN_CASES = [
    ("label filtered", {"url": FURTHER + "filtered", "label": "Battle #1 / Ü"}, None, "Battle1"),
    ("first of a label", {"url": FURTHER + "first", "label": "morvek-battle-twice"}, None,
     "morvek-battle-twice"),
    ("second of a label", {"url": FURTHER + "second", "label": "morvek-battle-twice"}, None,
     "morvek-battle-twice"),
    ("60 letters", {"url": FURTHER + "long", "label": LONG_LABEL}, None, LONG_LABEL[:48]),
    ("empty title", {"url": FURTHER + "untitled", "label": "morvek-battle-untitled",
                     "title": ""}, None, "morvek-battle-untitled"),
    ("no title", {"url": FURTHER + "titled", "label": "morvek-battle-titled"}, None,
     "morvek-battle-titled"),
    ("another port", {"url": f"https://{SERVICE_HOST}:8443/app/quorafen/w/port",
                      "label": "morvek-battle-port"}, None, "morvek-battle-port"),
    ("too small", {"url": FURTHER + "small", "label": "morvek-battle-small", "width": 200,
                   "height": 200}, None, "morvek-battle-small"),
    ("default label", {"url": FURTHER + "game"}, None, "morvek-game"),
    ("label of the main window", {"url": FURTHER + "never", "label": "main"}, None, "main"),
    ("http", {"url": f"http://{SERVICE_HOST}/app/quorafen/w/never", "label": "refused"},
     OPEN_REFUSED, None),
    ("foreign host", {"url": "https://foreign.example.net/", "label": "refused"}, OPEN_REFUSED,
     None),
    ("subdomain", {"url": f"https://sub.{SERVICE_HOST}/", "label": "refused"}, OPEN_REFUSED, None),
    ("no address", {"url": "not an address", "label": "refused"},
     "morvek_open_window: bad address", None),
    ("url missing", {"label": "refused"}, "ARG url", None),
    ("width of the wrong kind", {"url": FURTHER + "never", "width": "9"}, "ARG width", None),
    ("label of the wrong kind", {"url": FURTHER + "never", "label": 5}, "ARG label", None),
    ("title of the wrong kind", {"url": FURTHER + "never", "title": False}, "ARG title", None),
    ("window to control", {"url": FURTHER + "ctl", "label": "morvek-battle-ctl"}, None,
     "morvek-battle-ctl"),
]

OPEN_PAGE = PROBE_JS + r"""
const cases = %s;
const results = [];
for (const [name, args, , label] of cases) {
  const answer = await qf.invoke("morvek_open_window", args);
  const labels = await waitLabels((l) => label === null || l.includes(label));
  results.push({ name, answer, labels });
}
const titles = {};
for (const label of ["morvek-battle-untitled", "morvek-battle-titled", "main"]) {
  titles[label] = await read("window.title", label);
}
const small = await waitState((s) => s.width === 480, "morvek-battle-small");
await qf.report("open", { results, titles, small: [small.width, small.height] });
// The test closes the further windows; then this one closes the last window.
await waitLabels((l) => l.length === 1);
await qf.report("alone", await windowLabels());
await qf.report("close", await qf.invoke("morvek_window_ctl", { op: "close" }));
"""

# A further window's page: what it was given, and on /ctl its own window's control.
FURTHER_PAGE = PROBE_JS + r"""
const name = location.pathname.split("/").pop();
await qf.report("further", {
  name, href: location.href, panel: window.__MK_PANEL_URL, boot: typeof window.__MK_BOOT_LANG,
  desktop: window.__MORVEK_DESKTOP__ === true, invoke: await qf.invoke("window.title") });
if (name === "ctl") {
  const steps = [
    [{ op: "size", width: 100, height: 100 }, { width: 320, height: 240, centred: true }],
    [{ op: "size", width: -1, height: -1 }, { width: 320, height: 240 }],
    [{ op: "size" }, { width: 1280, height: 800, centred: true }],
  ];
  const results = [];
  for (const [args, want] of steps) {
    const answer = await qf.invoke("morvek_window_ctl", args);
    const state = await waitState((s) => Object.keys(want).every((k) => s[k] === want[k]));
    results.push({ answer, state: Object.fromEntries(Object.keys(want).map((k) => [k, state[k]])),
                   want });
  }
  await qf.report("further-ctl", results);
  await qf.invoke("morvek_window_ctl", { op: "close" });
}
"""


def test_open_window_table(server, shell_factory):
    server.panel(page(OPEN_PAGE % json.dumps(OPEN_CASES)))
    for name in FURTHER_NAMES:
        server.page(SERVICE_HOST, f"/app/quorafen/w/{name}", page(FURTHER_PAGE))
    shell = shell_factory(env=SHELL_ENV)
    opened = server.wait_report("open", timeout=120)
    results = opened["results"]
    assert [r["name"] for r in results] == [c[0] for c in OPEN_CASES]
    for (name, _, expected, label), result in zip(OPEN_CASES, results):
        check_answer("morvek_open_window", result["answer"], expected)
        if label is not None:
            assert label in result["labels"], name
    # Refused calls and the main window's label opened nothing; each label names one window.
    assert results[-1]["labels"] == sorted([
        "main", "Battle1", "morvek-battle-twice", LONG_LABEL[:48], "morvek-battle-untitled",
        "morvek-battle-titled", "morvek-battle-port", "morvek-battle-small", "morvek-game",
        "morvek-battle-ctl"])
    assert opened["titles"] == {"morvek-battle-untitled": "", "morvek-battle-titled": "موروک",
                                "main": "Quorafen"}
    assert opened["small"] == [480, 360]

    ctl = server.wait_report("further-ctl", timeout=60)
    for step in ctl:
        assert step["answer"] == NULL_ANSWER and step["state"] == step["want"]

    further = {}
    for index in range(len(FURTHER_NAMES) - 1):
        report = server.wait_report("further", index=index, timeout=60)
        further[report["name"]] = report
    # The second call with a label only raised the window: it still shows the first address.
    assert "second" not in further and not server.requests(path="/app/quorafen/w/second")
    assert not server.requests(path="/app/quorafen/w/never")
    assert further["port"]["href"] == f"https://{SERVICE_HOST}:8443/app/quorafen/w/port"
    for name, report in further.items():
        assert report["panel"] == PANEL_URL, name
        assert report["boot"] == "undefined" and report["desktop"] is True, name
    assert further["titled"]["invoke"] == {"ok": True, "value": "موروک"}
    # "morvek-game" matches no window pattern of the capability table: its page may call nothing.
    assert further["game"]["invoke"]["ok"] is False

    assert shell.wait_windows(9)
    for window in shell.windows():
        if window.title != "Quorafen":
            window.close()
    assert server.wait_report("alone", timeout=60) == ["main"]
    # Closing the last window ends the program.
    assert shell.wait_exit(30) == 0
