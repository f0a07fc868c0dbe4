// A page of another origin inside the panel page. It has no page API; it posts straight to the
// shell's message handler, once without a key and once with a guessed one, and reports what
// became of each post after 2 s.
const handlers = window.webkit && window.webkit.messageHandlers;
const channel = handlers && handlers.morvekShellInvoke;
const outcome = {
  api: typeof window.__MORVEK_SHELL__,
  panel: typeof window.__MK_PANEL_URL,
  handler: Boolean(channel),
};
if (channel) {
  outcome.without_key = await qf.settle(channel.postMessage({
    cmd: "morvek_app_ready", args: {},
  }), 2000);
  outcome.guessed_key = await qf.settle(channel.postMessage({
    key: "00000000000000000000000000000000",
    cmd: "morvek_open_window",
    args: { url: "https://app.morvek.example/app/quorafen", label: "morvek-battle-frame" },
  }), 2000);
}
await qf.report("frame", outcome);
