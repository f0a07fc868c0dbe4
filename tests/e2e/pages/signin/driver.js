// The sign-in tests' page. Every load reports "load-<who>" (who: the `who` query parameter, else
// "panel") with its address, cookies and `window.__MK_PANEL_URL`, then runs the steps that the test
// hands this load (long-polling /__signin/next with its load id) and reports each answer as
// "answer-<who>". A step handed to an earlier load of the same page is never taken by it.
const who = new URLSearchParams(location.search).get("who") || "panel";
const load = Math.random().toString(36).slice(2) + Date.now().toString(36);
await qf.report("load-" + who, {
  load,
  href: location.href,
  cookie: document.cookie,
  panel: window.__MK_PANEL_URL === undefined ? null : window.__MK_PANEL_URL,
});

async function run(step) {
  switch (step.op) {
    case "invoke":
      return qf.invoke(step.cmd, step.args);
    case "set-cookie":
      document.cookie = step.cookie;
      return document.cookie;
    case "navigate":
      setTimeout(() => { location.href = step.url; }, 0);
      return true;
    default:
      return { unknown: step.op };
  }
}

for (;;) {
  let step = null;
  try {
    const query = "?who=" + encodeURIComponent(who) + "&load=" + encodeURIComponent(load);
    const reply = await fetch("/__signin/next" + query, { cache: "no-store" });
    step = await reply.json();
  } catch (e) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    continue;
  }
  if (step === null) continue;
  await qf.report("answer-" + who, { seq: step.seq, result: await run(step) });
}
