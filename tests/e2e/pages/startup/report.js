// The start-up tests' page: reports what the shell handed it and the cookies it found, then sets
// a lasting cookie for the next start.
const found = document.cookie;
document.cookie = "qf_kept=yes; Max-Age=86400; Path=/; Secure; SameSite=Lax";
await qf.report("start", {
  href: location.href,
  panel: window.__MK_PANEL_URL === undefined ? null : window.__MK_PANEL_URL,
  boot: window.__MK_BOOT_LANG === undefined ? null : window.__MK_BOOT_LANG,
  title: await qf.invoke("window.title"),
  maximized: await qf.invoke("window.is_maximized"),
  cookies: found,
});
