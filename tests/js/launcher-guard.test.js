"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { SimulatedWindow } = require("./simulated-window.js");

const ORIGIN = "https://app.morvek.example";
const START = ORIGIN + "/app/quorafen?standalone=1&sv=1.0.0.2";
const KEY = "morvek.scope.bounce";

// start, here, referrer, and the address the top window goes back to ("" to stay).
const GUARD_CASES = [
  // Launcher entry pages of the same origin go back to the start address.
  [START, ORIGIN + "/", "", START],
  [START, ORIGIN, "", START],
  [START, ORIGIN + "/home", "", START],
  [START, ORIGIN + "/index.html", "", START],
  [START, ORIGIN + "/index.htm", "", START],
  [START, ORIGIN + "/?utm=1#top", "", START],
  [START, ORIGIN + ":443/", "", START],
  // Sign-in and hand-off routes stay, whatever the value.
  [START, ORIGIN + "/?next=%2Fapp%2Fquorafen", "", ""],
  [START, ORIGIN + "/index.html?ticket=abc", "", ""],
  [START, ORIGIN + "/?auth", "", ""],
  [START, ORIGIN + "/?a=1&redirect=", "", ""],
  [START, ORIGIN + "/home?share=1", "", ""],
  [START, ORIGIN + "/?morvek_sso=1", "", ""],
  [START, ORIGIN + "/?signin=1", "", ""],
  [START, ORIGIN + "/?login=1", "", ""],
  [START, ORIGIN + "/?%6Eext=1", "", ""],
  // Not a launcher entry path.
  [START, ORIGIN + "/app/quorafen", "", ""],
  [START, ORIGIN + "/app/quorafen/settings", "", ""],
  [START, ORIGIN + "/app/quorafenx", "", ""],
  [START, ORIGIN + "/api/items", "", ""],
  [START, ORIGIN + "/HOME", "", ""],
  [START, ORIGIN + "/home/", "", ""],
  [START, ORIGIN + "/index.php", "", ""],
  // Another origin stays.
  [START, "https://play.morvek.example/", "", ""],
  [START, ORIGIN + ":8443/", "", ""],
  [START, "http://app.morvek.example/", "", ""],
  [START, "about:blank", "", ""],
  // Opaque origins are never the same origin, not even as each other.
  ["x-panel:/app/quorafen", "x-panel:/", "", ""],
  // Reached from the launcher entry page: back, whatever panel it names.
  [START, ORIGIN + "/app/other", ORIGIN + "/", START],
  [START, ORIGIN + "/app/other", ORIGIN + "/home?x=1", START],
  [START, ORIGIN + "/app/other?next=1", ORIGIN + "/", ""],
  [START, ORIGIN + "/app/other", ORIGIN + "/app/quorafen/", ""],
  [START, ORIGIN + "/app/other", "https://play.morvek.example/", ""],
  [START, ORIGIN + "/app/other", "not an address", ""],
  [START, ORIGIN + "/app/quorafen/x", ORIGIN + "/", ""],
  // Start addresses that never redirect.
  [ORIGIN + "/app/browser", ORIGIN + "/", "", ""],
  [ORIGIN + "/app/browser/tab?x=1", ORIGIN + "/home", "", ""],
  [ORIGIN + "/", ORIGIN + "/", "", ""],
  [ORIGIN + "/app/", ORIGIN + "/", "", ""],
  [ORIGIN + "/app//quorafen", ORIGIN + "/", "", ""],
  [ORIGIN + "/apps/quorafen", ORIGIN + "/", "", ""],
  ["not an address", ORIGIN + "/", "", ""],
  [START, "not an address", "", ""],
  // The start address as the parser writes it back.
  [ORIGIN + "/app/browserx", ORIGIN + "/", "", ORIGIN + "/app/browserx"],
  ["https://APP.Morvek.example:443/app/quorafen", ORIGIN + "/", "", ORIGIN + "/app/quorafen"],
  [ORIGIN + "/app/quorafen", ORIGIN + "/", "", ORIGIN + "/app/quorafen"],
];

test("target function and the guard agree on every case", async (t) => {
  for (const [start, here, referrer, expected] of GUARD_CASES) {
    await t.test(`${start} | ${here} | ${referrer || "-"}`, () => {
      const probe = new SimulatedWindow().load(ORIGIN + "/app/quorafen", { panelUrl: START });
      assert.equal(probe.globals.__mkScopeTarget(start, here, referrer), expected);

      let parsesAsDocument = true;
      try {
        new URL(here);
      } catch {
        parsesAsDocument = false;
      }
      if (!parsesAsDocument) return;
      const win = new SimulatedWindow();
      const doc = win.load(here, { panelUrl: start, referrer });
      assert.deepEqual(doc.replaced, expected ? [expected] : []);
    });
  }
});

test("the target function reads and changes nothing", () => {
  const win = new SimulatedWindow();
  const doc = win.load(ORIGIN + "/app/quorafen", { panelUrl: START });
  assert.equal(doc.globals.__mkScopeTarget(START, ORIGIN + "/", ""), START);
  assert.equal(doc.globals.__mkScopeTarget(undefined, null, 7), "");
  assert.deepEqual(doc.replaced, []);
  assert.equal(win.storage.items.size, 0);
});

test("a return stores its count and time", () => {
  const win = new SimulatedWindow();
  win.load(ORIGIN + "/", { panelUrl: START });
  assert.equal(win.storage.items.get(KEY), JSON.stringify({ n: 1, t: win.now }));
});

test("three returns in a row, then none until 15 s have passed", () => {
  const win = new SimulatedWindow();
  for (let i = 0; i < 4; i++) {
    win.load(ORIGIN + "/", { panelUrl: START });
    win.now += 14_999;
  }
  assert.deepEqual(win.replaced, [START, START, START]);
  assert.equal(JSON.parse(win.storage.items.get(KEY)).n, 3);

  const latest = JSON.parse(win.storage.items.get(KEY)).t;
  win.now = latest + 14_999;
  win.load(ORIGIN + "/", { panelUrl: START });
  assert.equal(win.replaced.length, 3, "still within 15 s of the latest return");

  win.now = latest + 15_000;
  win.load(ORIGIN + "/", { panelUrl: START });
  assert.equal(win.replaced.length, 4);
  assert.equal(win.storage.items.get(KEY), JSON.stringify({ n: 1, t: win.now }));
});

test("stored counter records", async (t) => {
  // stored value, the count the next return stores (0 when there is none)
  const cases = [
    [JSON.stringify({ n: 2, t: 0 }), 3],
    [JSON.stringify({ n: 2.9, t: 0 }), 3],
    [JSON.stringify({ n: "2", t: 0 }), 1],
    [JSON.stringify({ n: 2, t: "0" }), 1],
    [JSON.stringify({ n: 2 }), 1],
    [JSON.stringify({ n: 3, t: 0 }), 0],
    [JSON.stringify({ n: 7, t: 0 }), 0],
    [JSON.stringify({ n: 3, t: -15_000 }), 1],
    ["null", 1],
    ["[1,2]", 1],
    ["5", 1],
  ];
  for (const [stored, next] of cases) {
    await t.test(stored, () => {
      const win = new SimulatedWindow();
      win.now = 1_000_000;
      const relative = JSON.parse(stored);
      if (relative && typeof relative.t === "number") relative.t += win.now;
      win.storage.items.set(KEY, JSON.stringify(relative));
      win.load(ORIGIN + "/", { panelUrl: START });
      if (next === 0) {
        assert.deepEqual(win.replaced, []);
      } else {
        assert.deepEqual(win.replaced, [START]);
        assert.equal(win.storage.items.get(KEY), JSON.stringify({ n: next, t: win.now }));
      }
    });
  }
});

test("without session storage the count travels in the address", async (t) => {
  for (const failure of ["read", "write", "access"]) {
    await t.test(failure, () => {
      const win = new SimulatedWindow();
      win.storage.failure = failure;
      win.load(ORIGIN + "/", { panelUrl: START });
      win.load(ORIGIN + "/?mkb=1", { panelUrl: START });
      win.load(ORIGIN + "/?mkb=2", { panelUrl: START });
      win.load(ORIGIN + "/home?x=1&mkb=7", { panelUrl: START });
      assert.deepEqual(win.replaced, [START + "&mkb=1", START + "&mkb=2"]);
    });
  }
});

test("the fallback count replaces the start address's own mkb and keeps its query", () => {
  // start, here, address the window goes to
  const cases = [
    [ORIGIN + "/app/quorafen", ORIGIN + "/", ORIGIN + "/app/quorafen?mkb=1"],
    [ORIGIN + "/app/quorafen?", ORIGIN + "/", ORIGIN + "/app/quorafen?mkb=1"],
    [ORIGIN + "/app/quorafen?mkb=9&a=%20b+c", ORIGIN + "/?mkb=1", ORIGIN + "/app/quorafen?mkb=2&a=%20b+c"],
    [ORIGIN + "/app/quorafen?a=1&mkb=0&mkb=5#f", ORIGIN + "/", ORIGIN + "/app/quorafen?a=1&mkb=1#f"],
    [ORIGIN + "/app/quorafen?xmkb=1", ORIGIN + "/?xmkb=1", ORIGIN + "/app/quorafen?xmkb=1&mkb=1"],
    [ORIGIN + "/app/quorafen", ORIGIN + "/?mkb=", ORIGIN + "/app/quorafen?mkb=1"],
    [ORIGIN + "/app/quorafen", ORIGIN + "/?mkb=1x&mkb=5", ORIGIN + "/app/quorafen?mkb=2"],
  ];
  for (const [start, here, expected] of cases) {
    const win = new SimulatedWindow();
    win.storage.failure = "read";
    win.load(here, { panelUrl: start });
    assert.deepEqual(win.replaced, [expected], here);
  }
});

test("a stored counter that is not JSON uses the address fallback for that return", () => {
  const win = new SimulatedWindow();
  win.storage.items.set(KEY, "not json{");
  win.load(ORIGIN + "/", { panelUrl: START });
  assert.deepEqual(win.replaced, [START + "&mkb=1"]);
});

test("documents that are never guarded", async (t) => {
  const cases = [
    ["sub-frame", { panelUrl: START, subFrame: true }],
    ["no panel address", {}],
    ["empty panel address", { panelUrl: "" }],
    ["panel address not a string", { before: (w) => (w.__MK_PANEL_URL = { href: START }) }],
    ["guard already run", { panelUrl: START, before: (w) => (w.__MK_SCOPE_GUARD__ = 1) }],
  ];
  for (const [name, options] of cases) {
    await t.test(name, () => {
      const win = new SimulatedWindow();
      const doc = win.load(ORIGIN + "/", options);
      assert.deepEqual(doc.replaced, []);
      assert.equal(win.storage.items.size, 0);
    });
  }
});

test("a sub-frame still gets the target function", () => {
  const doc = new SimulatedWindow().load(ORIGIN + "/", { panelUrl: START, subFrame: true });
  assert.equal(doc.globals.__MK_SCOPE_GUARD__, true);
  assert.equal(doc.globals.__mkScopeTarget(START, ORIGIN + "/", ""), START);
});

test("a referrer that cannot be read counts as none", () => {
  const unreadable = () => {
    throw new Error("denied");
  };
  const win = new SimulatedWindow();
  win.load(ORIGIN + "/app/other", { panelUrl: START, referrer: unreadable });
  win.load(ORIGIN + "/", { panelUrl: START, referrer: unreadable });
  assert.deepEqual(win.replaced, [START]);
});

test("a failing address replace stays inside the script", () => {
  const win = new SimulatedWindow();
  const doc = win.load(ORIGIN + "/", {
    panelUrl: START,
    before: (w) => {
      w.location.replace = () => {
        throw new Error("blocked");
      };
    },
  });
  assert.equal(doc.globals.__MK_SCOPE_GUARD__, true);
});

test("injected twice, the guard returns once", () => {
  const win = new SimulatedWindow();
  win.load(ORIGIN + "/", { panelUrl: START, injections: 2 });
  assert.deepEqual(win.replaced, [START]);
  assert.equal(JSON.parse(win.storage.items.get(KEY)).n, 1);
});

test("a further window goes back to its panel address, whatever it was opened with", () => {
  const panel = ORIGIN + "/app/quorafen?standalone=1&sv=1.0.0.2";
  const win = new SimulatedWindow();
  win.load(ORIGIN + "/home?from=game", { panelUrl: panel });
  assert.deepEqual(win.replaced, [panel]);
});
