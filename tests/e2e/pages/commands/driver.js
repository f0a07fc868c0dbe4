// The command tests' page. It announces each new document as "ready:<channel>" (the channel comes
// from the `ch` query parameter, "main" when absent), then runs the steps the test hands it one at
// a time, long-polling its own origin, and reports each answer as "answer:<channel>"; a "navigate"
// step is answered before the page leaves.
// Update progress events are collected in `events` as the compact text of their payload.
const channel = new URLSearchParams(location.search).get("ch") || "main";
const doc = Math.random().toString(36).slice(2) + Date.now().toString(36);
const events = [];
const AsyncFunction = (async () => {}).constructor;
let listening = null;
try {
  await window.__MORVEK_SHELL__.listen("morvek://update-progress", (e) => {
    events.push(JSON.stringify(e.payload));
  });
  listening = true;
} catch (error) {
  listening = String(error);
}

await qf.report("ready:" + channel, {
  doc,
  href: location.href,
  panel: window.__MK_PANEL_URL === undefined ? null : window.__MK_PANEL_URL,
  boot: window.__MK_BOOT_LANG === undefined ? null : window.__MK_BOOT_LANG,
  api: typeof window.__MORVEK_SHELL__,
  listening,
});

const poll = location.origin + "/__drv/next?ch=" + encodeURIComponent(channel) + "&doc=" + doc;
for (;;) {
  let step = null;
  try {
    step = await (await fetch(poll, { cache: "no-store" })).json();
  } catch (error) {
    await new Promise((resolve) => setTimeout(resolve, 200));
    continue;
  }
  if (!step) continue;
  if (step.op === "navigate") {
    // The answer first, taken by the server, then the navigation: the test has read the answer
    // before it waits for the next document, whatever the machine's pace.
    await qf.report("answer:" + channel, { seq: step.seq, result: { ok: true, value: null } });
    location.href = step.url;
    break;
  }
  let result;
  try {
    if (step.op === "invoke") {
      result = step.ms === undefined
        ? await qf.invoke(step.cmd, step.args)
        : await qf.settle(window.__MORVEK_SHELL__.invoke(step.cmd, step.args), step.ms);
    } else {
      const value = await new AsyncFunction("qf", "events", step.code)(qf, events);
      result = { ok: true, value: value === undefined ? null : value };
    }
  } catch (error) {
    result = { ok: false, thrown: String(error) };
  }
  await qf.report("answer:" + channel, { seq: step.seq, result });
}
