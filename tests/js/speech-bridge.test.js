"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const {
  MAKER_DOMAIN,
  SimulatedWindow,
  fakeShell,
  deferred,
  settle,
  otherWindow,
} = require("./simulated-window.js");

// A panel page outside the maker's domain, so that its own origin is a rule of its own.
const PAGE = "https://panel.quorafen.test/app/quorafen";
const PAGE_ORIGIN = "https://panel.quorafen.test";
const PONG = { type: "morvek.tts.pong" };

const alwaysAvailable = () => fakeShell(() => Promise.resolve(true));

function commands(shell) {
  return shell.calls.map((call) => call.command);
}

// Loads a page whose shell answers `tts_available` with `available` and every other command null.
function pageWithSpeech(available, options = {}) {
  const shell = fakeShell((command) => Promise.resolve(command === "tts_available" ? available : null));
  const doc = new SimulatedWindow().load(options.href || PAGE, { shell: shell.api, ...options });
  return { doc, shell };
}

test("the script marks the document as a desktop shell", () => {
  const doc = new SimulatedWindow().load(PAGE);
  assert.equal(doc.globals.__MORVEK_DESKTOP_BRIDGE_INSTALLED__, true);
  assert.equal(doc.globals.__MORVEK_DESKTOP__, true);
  assert.equal(doc.globals.__MK_SCOPE_GUARD__, true);
  assert.equal(typeof doc.globals.__mkScopeTarget, "function");
  assert.equal(doc.messageListeners().length, 1);
});

test("a ping gets a pong only when native speech is available", async (t) => {
  const cases = [
    ["answers true", () => fakeShell(() => Promise.resolve(true)), true],
    ["answers a truthy value", () => fakeShell(() => Promise.resolve(1)), true],
    ["answers false", () => fakeShell(() => Promise.resolve(false)), false],
    ["rejects", () => fakeShell(() => Promise.reject("no tts backend")), false],
    [
      "throws",
      () =>
        fakeShell(() => {
          throw new Error("boom");
        }),
      false,
    ],
    ["returns no promise", () => fakeShell(() => true), false],
    ["api without invoke", () => ({ calls: [], api: {} }), false],
    ["no api", () => ({ calls: [], api: undefined }), false],
  ];
  for (const [name, makeShell, pong] of cases) {
    await t.test(name, async () => {
      const shell = makeShell();
      const doc = new SimulatedWindow().load(PAGE, { shell: shell.api });
      doc.dispatch({ type: "morvek.tts.ping" });
      await settle();
      assert.deepEqual(doc.posted, pong ? [{ message: PONG, targetOrigin: PAGE_ORIGIN }] : []);
      if (shell.api && shell.api.invoke) {
        assert.deepEqual(shell.calls, [{ command: "tts_available", args: {} }]);
      }
    });
  }
});

test("the pong goes to the sender, with its origin as target", async (t) => {
  const frameOrigin = "https://widgets." + MAKER_DOMAIN;
  const cases = [
    ["frame source", () => otherWindow(), frameOrigin, frameOrigin],
    ["no source", () => null, PAGE_ORIGIN, PAGE_ORIGIN],
  ];
  for (const [name, makeSource, origin, targetOrigin] of cases) {
    await t.test(name, async () => {
      const { doc } = pageWithSpeech(true);
      const source = makeSource();
      doc.dispatch({ type: "morvek.tts.ping" }, { origin, source });
      await settle();
      const received = source ? source.received : doc.posted;
      assert.deepEqual(received, [{ message: PONG, targetOrigin }]);
      if (source) assert.deepEqual(doc.posted, []);
    });
  }
});

test("a ping from an opaque origin is answered to any origin", async () => {
  const { doc } = pageWithSpeech(true, { origin: "null" });
  doc.dispatch({ type: "morvek.tts.ping" }, { origin: "null" });
  await settle();
  assert.deepEqual(doc.posted, [{ message: PONG, targetOrigin: "*" }]);
});

test("a failing pong stays inside the script", async () => {
  const { doc } = pageWithSpeech(true);
  const source = {
    postMessage() {
      throw new Error("detached");
    },
  };
  doc.dispatch({ type: "morvek.tts.ping" }, { source });
  await settle();
  assert.deepEqual(doc.posted, []);
});

test("speech messages are taken only from trusted senders", async (t) => {
  // sender origin, trusted
  const cases = [
    [PAGE_ORIGIN, true],
    [`https://${MAKER_DOMAIN}`, true],
    [`http://${MAKER_DOMAIN}:8080`, true],
    [`https://app.${MAKER_DOMAIN}`, true],
    [`https://a.b.${MAKER_DOMAIN}:8443`, true],
    [`https://${MAKER_DOMAIN.toUpperCase()}`, true],
    ["http://localhost:5173", true],
    ["https://localhost", true],
    ["http://127.0.0.1:9000", true],
    [`https://evil${MAKER_DOMAIN}`, false],
    [`https://${MAKER_DOMAIN}.evil.test`, false],
    ["https://quorafen.test", false],
    ["https://other.test", false],
    ["http://127.0.0.2", false],
    ["http://localhost.evil.test", false],
    ["null", false],
    ["", false],
    [undefined, false],
  ];
  for (const [origin, trusted] of cases) {
    await t.test(String(origin), async () => {
      const shell = alwaysAvailable();
      const doc = new SimulatedWindow().load(PAGE, { shell: shell.api });
      const event = { origin: origin === undefined ? null : origin };
      doc.dispatch({ type: "morvek.tts.speak", text: "سلام" }, event);
      await settle();
      doc.dispatch({ type: "morvek.tts.ping" }, event);
      await settle();
      assert.deepEqual(commands(shell), trusted ? ["tts_available", "tts_speak"] : []);
      assert.equal(doc.posted.length, trusted ? 1 : 0);
    });
  }
});

test("an opaque page trusts its own opaque origin", async () => {
  const shell = alwaysAvailable();
  const doc = new SimulatedWindow().load(PAGE, { shell: shell.api, origin: "null" });
  doc.dispatch({ type: "morvek.tts.speak", text: "x" }, { origin: "null" });
  await settle();
  assert.deepEqual(commands(shell), ["tts_available", "tts_speak"]);
});

test("messages that are not speech messages are ignored", async (t) => {
  const cases = [null, undefined, 0, "morvek.tts.ping", { type: 5 }, { type: "tts.speak" },
    { type: "Morvek.tts.ping" }, { type: "morvek.tts.pong" }, { type: "morvek.tts.other" },
    { type: "morvek.ttsx.ping" }];
  for (const data of cases) {
    await t.test(JSON.stringify(data) || String(data), async () => {
      const shell = alwaysAvailable();
      const doc = new SimulatedWindow().load(PAGE, { shell: shell.api });
      doc.dispatch(data);
      await settle();
      assert.deepEqual(shell.calls, []);
      assert.deepEqual(doc.posted, []);
    });
  }
});

test("a message object whose fields throw stays inside the script", async () => {
  const shell = alwaysAvailable();
  const doc = new SimulatedWindow().load(PAGE, { shell: shell.api });
  const hostile = {
    get type() {
      throw new Error("getter");
    },
  };
  doc.dispatch(hostile);
  await settle();
  assert.deepEqual(shell.calls, []);
});

test("speak: text, language and rate", async (t) => {
  const long = "  " + "x".repeat(397) + "   " + "y".repeat(600);
  // message fields, the arguments of tts_speak (null: nothing is called at all)
  const cases = [
    [{ text: long }, { text: "x".repeat(397), lang: "fa-IR", rate: 1 }],
    [{ text: "😀".repeat(300) }, { text: "😀".repeat(200), lang: "fa-IR", rate: 1 }],
    [{ text: "\n\t سلام دنیا \u00a0" }, { text: "سلام دنیا", lang: "fa-IR", rate: 1 }],
    [{ text: "   " }, null],
    [{ text: "" }, null],
    [{ text: " ".repeat(400) + "late" }, null],
    [{ text: 42 }, null],
    [{ text: ["a"] }, null],
    [{}, null],
    [{ text: "a", lang: "en-US" }, { text: "a", lang: "en-US", rate: 1 }],
    [{ text: "a", lang: "" }, { text: "a", lang: "", rate: 1 }],
    [{ text: "a", lang: 7 }, { text: "a", lang: "fa-IR", rate: 1 }],
    [{ text: "a", lang: null }, { text: "a", lang: "fa-IR", rate: 1 }],
    [{ text: "a", rate: 2 }, { text: "a", lang: "fa-IR", rate: 2 }],
    [{ text: "a", rate: 0.5 }, { text: "a", lang: "fa-IR", rate: 0.5 }],
    [{ text: "a", rate: 0.001 }, { text: "a", lang: "fa-IR", rate: 0.001 }],
    [{ text: "a", rate: 0 }, { text: "a", lang: "fa-IR", rate: 1 }],
    [{ text: "a", rate: -1 }, { text: "a", lang: "fa-IR", rate: 1 }],
    [{ text: "a", rate: 2.5 }, { text: "a", lang: "fa-IR", rate: 1 }],
    [{ text: "a", rate: "1.5" }, { text: "a", lang: "fa-IR", rate: 1 }],
    [{ text: "a", rate: NaN }, { text: "a", lang: "fa-IR", rate: 1 }],
    [{ text: "a", rate: Infinity }, { text: "a", lang: "fa-IR", rate: 1 }],
  ];
  for (const [fields, spoken] of cases) {
    await t.test(JSON.stringify(fields).slice(0, 60), async () => {
      const shell = alwaysAvailable();
      const doc = new SimulatedWindow().load(PAGE, { shell: shell.api });
      doc.dispatch({ type: "morvek.tts.speak", ...fields });
      await settle();
      if (spoken === null) {
        assert.deepEqual(shell.calls, []);
      } else {
        assert.deepEqual(shell.calls, [
          { command: "tts_available", args: {} },
          { command: "tts_speak", args: spoken },
        ]);
      }
    });
  }
});

test("nothing is spoken when native speech is not available", async () => {
  const { doc, shell } = pageWithSpeech(false);
  doc.dispatch({ type: "morvek.tts.speak", text: "a" });
  doc.dispatch({ type: "morvek.tts.speak", text: "b" });
  await settle();
  assert.deepEqual(commands(shell), ["tts_available"]);
});

test("the shell is asked at most once per document", async () => {
  const { doc, shell } = pageWithSpeech(true);
  doc.dispatch({ type: "morvek.tts.ping" });
  await settle();
  doc.dispatch({ type: "morvek.tts.speak", text: "a" });
  doc.dispatch({ type: "morvek.tts.ping" });
  doc.dispatch({ type: "morvek.tts.stop" });
  await settle();
  assert.deepEqual(commands(shell), ["tts_available", "tts_speak", "tts_stop"]);
  assert.equal(doc.posted.length, 2);
  assert.deepEqual(shell.calls[2].args, {});
});

test("a ping while the first probe is unanswered gets no pong", async () => {
  const answer = deferred();
  const shell = fakeShell(() => answer.promise);
  const doc = new SimulatedWindow().load(PAGE, { shell: shell.api });
  doc.dispatch({ type: "morvek.tts.ping" });
  doc.dispatch({ type: "morvek.tts.ping" });
  doc.dispatch({ type: "morvek.tts.speak", text: "early" });
  await settle();
  assert.deepEqual(doc.posted, []);
  answer.resolve(true);
  await settle();
  assert.deepEqual(doc.posted, [{ message: PONG, targetOrigin: PAGE_ORIGIN }]);
  assert.deepEqual(commands(shell), ["tts_available"]);
});

test("stop", async (t) => {
  await t.test("before any probe calls nothing", async () => {
    const { doc, shell } = pageWithSpeech(true);
    doc.dispatch({ type: "morvek.tts.stop" });
    await settle();
    assert.deepEqual(shell.calls, []);
  });
  await t.test("after speech was found unavailable calls nothing", async () => {
    const { doc, shell } = pageWithSpeech(false);
    doc.dispatch({ type: "morvek.tts.ping" });
    await settle();
    doc.dispatch({ type: "morvek.tts.stop" });
    await settle();
    assert.deepEqual(commands(shell), ["tts_available"]);
  });
  await t.test("while the probe is unanswered calls nothing", async () => {
    const answer = deferred();
    const shell = fakeShell(() => answer.promise);
    const doc = new SimulatedWindow().load(PAGE, { shell: shell.api });
    doc.dispatch({ type: "morvek.tts.ping" });
    doc.dispatch({ type: "morvek.tts.stop" });
    answer.resolve(true);
    await settle();
    assert.deepEqual(commands(shell), ["tts_available"]);
  });
});

test("failures of speak and stop are swallowed", async () => {
  const shell = fakeShell((command) =>
    command === "tts_available" ? Promise.resolve(true) : Promise.reject("no tts backend"));
  const doc = new SimulatedWindow().load(PAGE, { shell: shell.api });
  doc.dispatch({ type: "morvek.tts.speak", text: "a" });
  await settle();
  doc.dispatch({ type: "morvek.tts.stop" });
  await settle();
  assert.deepEqual(commands(shell), ["tts_available", "tts_speak", "tts_stop"]);
});

test("the page API is looked up at each call", async () => {
  const doc = new SimulatedWindow().load(PAGE);
  const shell = alwaysAvailable();
  doc.globals.__MORVEK_SHELL__ = shell.api;
  doc.dispatch({ type: "morvek.tts.speak", text: "a" });
  await settle();
  const later = alwaysAvailable();
  doc.globals.__MORVEK_SHELL__ = later.api;
  doc.dispatch({ type: "morvek.tts.speak", text: "b" });
  await settle();
  delete doc.globals.__MORVEK_SHELL__;
  doc.dispatch({ type: "morvek.tts.speak", text: "c" });
  await settle();
  assert.deepEqual(commands(shell), ["tts_available", "tts_speak"]);
  assert.deepEqual(commands(later), ["tts_speak"]);
});

test("a probe without the page API stays unavailable for the document", async () => {
  const doc = new SimulatedWindow().load(PAGE);
  doc.dispatch({ type: "morvek.tts.ping" });
  const shell = alwaysAvailable();
  doc.globals.__MORVEK_SHELL__ = shell.api;
  doc.dispatch({ type: "morvek.tts.ping" });
  doc.dispatch({ type: "morvek.tts.speak", text: "a" });
  await settle();
  assert.deepEqual(doc.posted, []);
  assert.deepEqual(shell.calls, []);
});

test("injected twice, one listener and one answer", async () => {
  const shell = alwaysAvailable();
  const doc = new SimulatedWindow().load(PAGE, { shell: shell.api, injections: 2 });
  assert.equal(doc.messageListeners().length, 1);
  doc.dispatch({ type: "morvek.tts.ping" });
  await settle();
  assert.equal(doc.posted.length, 1);
});

test("a document already marked keeps its own bridge; the guard still runs", () => {
  const win = new SimulatedWindow();
  const doc = win.load("https://app.morvek.example/", {
    panelUrl: "https://app.morvek.example/app/quorafen",
    before: (w) => (w.__MORVEK_DESKTOP_BRIDGE_INSTALLED__ = true),
  });
  assert.equal(doc.messageListeners().length, 0);
  assert.equal(doc.globals.__MORVEK_DESKTOP__, undefined);
  assert.deepEqual(doc.replaced, ["https://app.morvek.example/app/quorafen"]);
});

test("in a sub-frame the bridge answers that frame's own messages", async () => {
  const shell = alwaysAvailable();
  const frame = new SimulatedWindow().load(PAGE, { shell: shell.api, subFrame: true });
  assert.equal(frame.messageListeners().length, 1);
  frame.dispatch({ type: "morvek.tts.ping" });
  await settle();
  assert.deepEqual(frame.posted, [{ message: PONG, targetOrigin: PAGE_ORIGIN }]);
  assert.deepEqual(frame.sandbox.top.received, []);
});

test("a window whose listener registration fails is left alone", () => {
  const doc = new SimulatedWindow().load(PAGE, {
    before: (w) => {
      w.addEventListener = () => {
        throw new Error("no events");
      };
    },
  });
  assert.equal(doc.globals.__MORVEK_DESKTOP__, true);
});
