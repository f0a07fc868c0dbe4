"""The desktop bridge script and the speech commands in the real shell, with recording stand-ins
for `which` and `spd-say`: the page's speech messages, the launcher guard, and the commands'
arguments, cuts and probes."""

from __future__ import annotations

import json
import os

from harness import PANEL_URL, SERVICE_HOST, page

PING_JS = open(os.path.join(os.path.dirname(__file__), "pages", "bridge", "ping.js"),
               encoding="utf-8").read()
SHELL_ENV = {"MORVEK_SHARED_SIGNIN": "0"}
PONG_WAIT_MS = 3000

# First load: speech through window messages, then off to the host's root, the launcher page; the
# guard sends the window back, and the second load reports where it is.
BRIDGE_PAGE = PING_JS + r"""
if (!sessionStorage.getItem("left-for-root")) {
  const pong = await pingPong(%d);
  window.postMessage({ type: "morvek.tts.speak", text: "  سلام دنیا  ", lang: "fa-IR", rate: 1 },
                     "*");
  await qf.report("bridge", { pong });
  sessionStorage.setItem("left-for-root", "1");
  location.href = "/";
} else {
  await qf.report("back", location.href);
}
""" % PONG_WAIT_MS


def test_bridge_speaks_pongs_and_guards_the_launcher(server, shell_factory, fakes):
    server.panel(page(BRIDGE_PAGE))
    server.page(SERVICE_HOST, "/", page('await qf.report("root", location.href);'))
    shell = shell_factory(env=SHELL_ENV)
    assert server.wait_report("bridge", timeout=60) == {"pong": True}
    assert fakes.wait_call("spd-say", count=2) == [
        ["-C"], ["-r", "0", "-l", "fa", "--", "سلام دنیا"]]
    assert server.wait_report("back", timeout=60) == PANEL_URL
    assert server.requests(host=SERVICE_HOST, path="/")
    shell.stop()


def test_bridge_without_a_speech_tool(server, shell_factory, fakes):
    fakes.remove("spd-say")  # `which spd-say` now fails
    server.panel(page(PING_JS + """
      await qf.report("result", {
        pong: await pingPong(%d),
        available: await qf.invoke("tts_available", {}),
        speak: await qf.invoke("tts_speak", {text: "hello"}),
        blank: await qf.invoke("tts_speak", {text: "   "}),
        stop: await qf.invoke("tts_stop", {}),
      });""" % PONG_WAIT_MS))
    shell = shell_factory(env=SHELL_ENV)
    no_backend = {"ok": False, "error": "no tts backend", "type": "string"}
    assert server.wait_report("result", timeout=60) == {
        "pong": False, "available": {"ok": True, "value": False}, "speak": no_backend,
        "blank": no_backend, "stop": {"ok": True, "value": None}}
    assert fakes.calls("which") and all(c == ["spd-say"] for c in fakes.calls("which"))
    shell.stop()


def test_bridge_speaks_a_text_cut_inside_a_surrogate_pair(server, shell_factory, fakes):
    # The bridge cuts at 400 UTF-16 units: here between the two halves of an emoji. The lone half
    # reaches the shell as U+FFFD, and the text is still spoken.
    server.panel(page(PING_JS + """
      await pingPong(%d);
      window.postMessage({ type: "morvek.tts.speak", text: "a".repeat(399) + "\\u{1F600}" }, "*");
      await qf.report("sent", true);""" % PONG_WAIT_MS))
    shell = shell_factory(env=SHELL_ENV)
    assert server.wait_report("sent", timeout=60)
    spoken = [c for c in fakes.wait_call("spd-say", count=2) if c != ["-C"]]
    assert len(spoken) == 1 and spoken[0][-2:] == ["--", "a" * 399 + "\ufffd"], spoken
    shell.stop()


CUT_TEXT = "a" * 399 + "\U0001F600" + "tail"  # the astral character is the 400th code point
# name, tts_speak arguments, expected speaking argv after "spd-say" (None: nothing is spoken),
# expected answer (None: null; "ARG <key>": the shell's argument error).
SPEAK_CASES = [
    ("rate 0.999", {"text": "r1", "rate": 0.999}, ["-r", "0", "--", "r1"], None),
    ("rate 1.005", {"text": "r2", "rate": 1.005}, ["-r", "0", "--", "r2"], None),
    ("rate 1.125", {"text": "r3", "rate": 1.125}, ["-r", "13", "--", "r3"], None),
    ("rate 0.105", {"text": "r4", "rate": 0.105}, ["-r", "-90", "--", "r4"], None),
    ("rate 10", {"text": "r5", "rate": 10}, ["-r", "100", "--", "r5"], None),
    ("rate -3", {"text": "r6", "rate": -3}, ["-r", "-90", "--", "r6"], None),
    ("rate null", {"text": "r7", "rate": None}, ["-r", "0", "--", "r7"], None),
    ("rate as a string", {"text": "r8", "rate": "1.5"}, None, "ARG rate"),
    ("400 code points", {"text": CUT_TEXT}, ["-r", "0", "--", CUT_TEXT[:400]], None),
    ("blank text", {"text": " \n\t  "}, None, None),
    ("lang -x", {"text": "l1", "lang": "-x"}, ["-r", "0", "-l", "", "--", "l1"], None),
    ("lang fa-IR", {"text": "l2", "lang": "fa-IR"}, ["-r", "0", "-l", "fa", "--", "l2"], None),
    ("lang en_US", {"text": "l3", "lang": "en_US"}, ["-r", "0", "-l", "en", "--", "l3"], None),
    ("text like an option", {"text": "-C --help"}, ["-r", "0", "--", "-C --help"], None),
]

SPEAK_PAGE = r"""
const cases = %s;
const available = [await qf.invoke("tts_available", {}), await qf.invoke("tts_available", {})];
const speak = [];
for (const [name, args] of cases) speak.push({ name, answer: await qf.invoke("tts_speak", args) });
await qf.report("result", { available, speak });
"""


def test_speech_commands_table(server, shell_factory, fakes):
    server.panel(page(SPEAK_PAGE % json.dumps(SPEAK_CASES)))
    shell = shell_factory(env=SHELL_ENV)
    result = server.wait_report("result", timeout=60)
    assert result["available"] == [{"ok": True, "value": True}] * 2
    assert [s["name"] for s in result["speak"]] == [c[0] for c in SPEAK_CASES]
    for (name, _, _, expected), spoken in zip(SPEAK_CASES, result["speak"]):
        answer = spoken["answer"]
        if expected is None:
            assert answer == {"ok": True, "value": None}, name
        else:
            assert answer["ok"] is False and expected[4:] in answer["error"], name
            assert "tts_speak" in answer["error"], name

    spoken_argvs = [argv for _, _, argv, _ in SPEAK_CASES if argv is not None]
    # Each spoken text is cancelled before (-C) and then started; the speaking runs are not
    # waited for, so they are matched by their text.
    calls = fakes.wait_call("spd-say", count=2 * len(spoken_argvs))
    assert calls.count(["-C"]) == len(spoken_argvs)
    assert sorted(c for c in calls if c != ["-C"]) == sorted(spoken_argvs)

    # `which` ran once for both availability calls and once for every speak call that got past
    # its arguments (the blank text too).
    probes = len([c for c in SPEAK_CASES if c[3] is None])
    order = [c["tool"] for c in fakes.all_calls() if c["tool"] in ("which", "spd-say")]
    assert order.count("which") == 1 + probes
    assert order[:order.index("spd-say")] == ["which", "which"]
    shell.stop()
