"""Page building blocks: the harness script that test pages use to report, and a page template."""

from __future__ import annotations

import html as _html

# Served at /__harness.js on every host and inlined by page(). Gives the page `window.qf`:
#   qf.report(name, value)          POST the JSON value to /__report?name=NAME (a promise)
#   qf.invoke(cmd, args)            the page API's promise, settled into
#                                   {ok: true, value} or {ok: false, error, type}
#                                   ({ok: false, missing: true} when the page has no page API)
#   qf.settle(promise, ms)          {state: "resolved", value} | {state: "rejected", error, type}
#                                   | {state: "pending"} after ms milliseconds (for dropped calls)
#   qf.invokeAndReport(name, cmd, args)
# Uncaught errors are reported under "__error".
HARNESS_JS = r"""
(function () {
  if (window.qf) return;
  const base = location.protocol === "https:" ? "" : "https://app.morvek.example";
  function report(name, value) {
    return fetch(base + "/__report?name=" + encodeURIComponent(name), {
      method: "POST",
      headers: { "Content-Type": "text/plain" },
      body: JSON.stringify(value === undefined ? null : value),
      keepalive: true,
    }).then(() => true, () => false);
  }
  function settle(promise, ms) {
    const settled = Promise.resolve(promise).then(
      (value) => ({ state: "resolved", value: value === undefined ? null : value }),
      (error) => ({ state: "rejected", error: String(error), type: typeof error }));
    if (ms === undefined) return settled;
    const pending = new Promise((resolve) => setTimeout(() => resolve({ state: "pending" }), ms));
    return Promise.race([settled, pending]);
  }
  async function invoke(cmd, args) {
    const api = window.__MORVEK_SHELL__;
    if (!api || typeof api.invoke !== "function") return { ok: false, missing: true };
    try {
      const value = await api.invoke(cmd, args);
      return { ok: true, value: value === undefined ? null : value };
    } catch (error) {
      return { ok: false, error: typeof error === "string" ? error : String(error), type: typeof error };
    }
  }
  async function invokeAndReport(name, cmd, args) {
    const outcome = await invoke(cmd, args);
    await report(name, outcome);
    return outcome;
  }
  window.addEventListener("error", (e) => { report("__error", String(e.message)); });
  window.addEventListener("unhandledrejection", (e) => { report("__error", String(e.reason)); });
  window.qf = Object.freeze({ report, invoke, settle, invokeAndReport });
})();
"""


def page(script: str = "", title: str = "test page", body: str = "", head: str = "") -> str:
    """A complete HTML document with the harness script inline, then `script` in an async function.

    Inside `script`, `await` works and `qf` is there; an exception is reported under "__error".
    """
    return f"""<!doctype html>
<html><head><meta charset="utf-8"><title>{_html.escape(title)}</title>
<script>{HARNESS_JS}</script>
{head}
</head><body>{body}
<script>
(async () => {{
  try {{
{script}
  }} catch (e) {{
    await qf.report("__error", String(e && e.stack || e));
  }}
}})();
</script>
</body></html>
"""
