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
