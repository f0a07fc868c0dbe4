// Runs the script element of a gate page (argv[2]) against a stub document and writes what it did
// to argv[3] as JSON: the timer's period and the addresses given to location.replace, first by the
// timer, then by the button.
"use strict";

const fs = require("node:fs");
const vm = require("node:vm");

const page = fs.readFileSync(process.argv[2], "utf8");
// Where the HTML parser ends the element.
const scripts = [...page.matchAll(/<script>([\s\S]*?)<\/script[\s\/>]/gi)].map((m) => m[1]);
const replaced = [];
const timers = [];
const buttons = {};
const sandbox = {
  location: { replace: (address) => replaced.push(String(address)) },
  document: {
    getElementById(id) {
      buttons[id] = buttons[id] || {
        listeners: [],
        addEventListener(type, listener) {
          this.listeners.push({ type, listener });
        },
      };
      return buttons[id];
    },
  },
  setInterval: (fn, ms) => timers.push({ fn, ms }),
};
vm.createContext(sandbox);
for (const text of scripts) vm.runInContext(text, sandbox);
for (const timer of timers) timer.fn();
for (const { type, listener } of (buttons.r || { listeners: [] }).listeners) {
  if (type === "click") listener({});
}
fs.writeFileSync(
  process.argv[3],
  JSON.stringify({ scripts: scripts.length, periods: timers.map((t) => t.ms), replaced })
);
