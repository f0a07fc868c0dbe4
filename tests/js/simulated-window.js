// A small simulated browser window that runs the real desktop bridge script inside node:vm.
// Each `load` is a new document of the same window: its globals start afresh, while the session
// storage, the clock and the records of replaced addresses belong to the window.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const MAKER_DOMAIN = process.env.QF_MAKER_DOMAIN || "morvek.example";
const SCRIPT_PATH = path.join(__dirname, "..", "..", "scripts", "desktop-bridge.js");
// The build fills the maker's domain in the same way.
const BRIDGE_SCRIPT = fs
  .readFileSync(SCRIPT_PATH, "utf8")
  .split("@QF_MAKER_DOMAIN@")
  .join(MAKER_DOMAIN);

// Session storage of one window. `failure` makes it throw: "read", "write" or "access" (the
// storage object itself cannot be reached).
class SessionStorage {
  constructor() {
    this.items = new Map();
    this.failure = null;
  }
  getItem(key) {
    if (this.failure === "read") throw new Error("SecurityError");
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    if (this.failure === "write") throw new Error("QuotaExceededError");
    this.items.set(key, String(value));
  }
}

// A fake of the global page API: `answer(command, args)` decides what invoke gives back.
function fakeShell(answer) {
  const calls = [];
  return {
    calls,
    api: {
      invoke(command, args) {
        calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
        return answer(command, args);
      },
    },
  };
}

// A promise the test settles by hand.
function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Lets pending promise callbacks run.
function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

// Another window or frame that can be the source of a message.
function otherWindow() {
  const received = [];
  return {
    received,
    postMessage(message, targetOrigin) {
      received.push({ message: structuredClone(message), targetOrigin });
    },
  };
}

class SimulatedWindow {
  constructor() {
    this.storage = new SessionStorage();
    this.now = 1_700_000_000_000;
    this.replaced = [];
  }

  // Creates a new document at `href` and injects the init script into it (panel URL assignment,
  // then the bridge, as the shell does). Options: panelUrl, referrer (string, or a function that
  // may throw), shell (an api object, or undefined for none), subFrame, origin (overrides the
  // document's origin), injections (how many times the script is injected), before (called with
  // the sandbox before injection).
  load(href, options = {}) {
    const doc = new SimulatedDocument(this, href, options);
    doc.inject(options.injections || 1);
    return doc;
  }
}

class SimulatedDocument {
  constructor(win, href, options) {
    this.win = win;
    this.listeners = [];
    this.posted = [];
    this.replaced = [];
    const doc = this;
    const sandbox = {
      URL,
      addEventListener(type, listener) {
        doc.listeners.push({ type, listener });
      },
      postMessage(message, targetOrigin) {
        doc.posted.push({ message: structuredClone(message), targetOrigin });
      },
      location: {
        href,
        origin: options.origin !== undefined ? options.origin : new URL(href).origin,
        replace(address) {
          doc.replaced.push(String(address));
          win.replaced.push(String(address));
        },
      },
      document: {},
      sessionStorage: win.storage,
    };
    Object.defineProperty(sandbox.document, "referrer", {
      get() {
        const referrer = options.referrer;
        return typeof referrer === "function" ? referrer() : referrer || "";
      },
    });
    if (win.storage.failure === "access") {
      Object.defineProperty(sandbox, "sessionStorage", {
        get() {
          throw new Error("SecurityError");
        },
      });
    }
    sandbox.window = sandbox;
    sandbox.self = sandbox;
    sandbox.top = options.subFrame ? otherWindow() : sandbox;
    if (options.shell !== undefined) sandbox.__MORVEK_SHELL__ = options.shell;
    sandbox.__clock = () => win.now;
    this.sandbox = sandbox;
    this.context = vm.createContext(sandbox);
    vm.runInContext("Date.now = function () { return __clock(); };", this.context);
    if (options.before) options.before(sandbox);
    this.panelUrl = options.panelUrl;
  }

  inject(times) {
    let prefix = "";
    if (this.panelUrl !== undefined) {
      prefix = "window.__MK_PANEL_URL=" + JSON.stringify(this.panelUrl) + ";\n";
    }
    for (let i = 0; i < times; i++) {
      vm.runInContext(prefix + BRIDGE_SCRIPT, this.context, { filename: "desktop-bridge.js" });
    }
  }

  get globals() {
    return this.sandbox;
  }

  messageListeners() {
    return this.listeners.filter((entry) => entry.type === "message");
  }

  // Delivers a window message to every listener, as the engine does.
  dispatch(data, { origin, source } = {}) {
    const event = {
      data,
      origin: origin === undefined ? this.sandbox.location.origin : origin,
      source: source === undefined ? this.sandbox : source,
    };
    for (const { listener } of this.messageListeners()) listener(event);
  }
}

module.exports = {
  MAKER_DOMAIN,
  SimulatedWindow,
  fakeShell,
  deferred,
  settle,
  otherWindow,
};
