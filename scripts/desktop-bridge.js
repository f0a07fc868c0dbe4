// Quorafen desktop bridge: native speech for the panel's morvek.tts.* messages, and the launcher
// guard that keeps the window on its own panel. Runs at document start in every page of the
// shell's windows; it must never let an error reach the page.

// Speech bridge.
(function () {
  "use strict";
  try {
    if (window.__MORVEK_DESKTOP_BRIDGE_INSTALLED__) return;
    window.__MORVEK_DESKTOP_BRIDGE_INSTALLED__ = true;
    window.__MORVEK_DESKTOP__ = true;
  } catch (e) {
    return;
  }

  var MAKER_DOMAIN = "@QF_MAKER_DOMAIN@".toLowerCase();
  var MESSAGE_PREFIX = "morvek.tts.";
  var TEXT_LIMIT = 400;
  var DEFAULT_LANG = "fa-IR";
  var DEFAULT_RATE = 1.0;

  // Per document: the shell is asked at most once whether native speech exists.
  var probed = false;
  var available = false;

  function noop() {}

  // Calls a shell command through the global page API, looked up now: the API may be installed
  // after this script. Returns the command's promise, or null when the call could not be made.
  function invoke(command, args) {
    try {
      var api = window.__MORVEK_SHELL__;
      if (!api || typeof api.invoke !== "function") return null;
      var answer = api.invoke(command, args);
      if (!answer || typeof answer.then !== "function") return null;
      return answer;
    } catch (e) {
      return null;
    }
  }

  // Fire and forget: speech answers are not awaited and their failures do not matter.
  function send(command, args) {
    var answer = invoke(command, args);
    if (answer) {
      try {
        answer.then(noop, noop);
      } catch (e) {}
    }
  }

  // Yields whether native speech is available. A probe asked for while the first one is still
  // unanswered yields what is known so far (false).
  function probe(done) {
    if (probed) {
      done(available);
      return;
    }
    probed = true;
    var answer = invoke("tts_available", {});
    if (!answer) {
      available = false;
      done(false);
      return;
    }
    try {
      answer.then(
        function (value) {
          available = !!value;
          done(available);
        },
        function () {
          available = false;
          done(false);
        }
      );
    } catch (e) {
      available = false;
      done(false);
    }
  }

  function hostNameOf(address) {
    try {
      return new URL(address).hostname;
    } catch (e) {
      return null;
    }
  }

  function isTrustedSender(origin) {
    if (typeof origin !== "string") return false;
    try {
      if (origin === window.location.origin) return true;
    } catch (e) {}
    var host = hostNameOf(origin);
    if (!host) return false;
    if (host === "localhost" || host === "127.0.0.1") return true;
    if (!MAKER_DOMAIN) return false;
    return host === MAKER_DOMAIN || host.slice(-(MAKER_DOMAIN.length + 1)) === "." + MAKER_DOMAIN;
  }

  function speak(data) {
    var text = typeof data.text === "string" ? data.text.slice(0, TEXT_LIMIT).trim() : "";
    if (!text) return;
    var lang = typeof data.lang === "string" ? data.lang : DEFAULT_LANG;
    var rate = data.rate;
    if (!(typeof rate === "number" && rate > 0 && rate <= 2)) rate = DEFAULT_RATE;
    probe(function (yes) {
      if (yes) send("tts_speak", { text: text, lang: lang, rate: rate });
    });
  }

  function stop() {
    if (available) send("tts_stop", {});
  }

  function ping(event) {
    var source = event.source || window;
    var origin = event.origin;
    probe(function (yes) {
      if (!yes) return;
      try {
        source.postMessage({ type: "morvek.tts.pong" }, origin === "null" ? "*" : origin);
      } catch (e) {}
    });
  }

  function onMessage(event) {
    try {
      var data = event.data;
      if (!data) return;
      var type = data.type;
      if (typeof type !== "string" || type.indexOf(MESSAGE_PREFIX) !== 0) return;
      if (!isTrustedSender(event.origin)) return;
      if (type === "morvek.tts.speak") speak(data);
      else if (type === "morvek.tts.stop") stop();
      else if (type === "morvek.tts.ping") ping(event);
    } catch (e) {}
  }

  try {
    window.addEventListener("message", onMessage);
  } catch (e) {}
})();

// Launcher guard.
(function () {
  "use strict";
  try {
    if (window.__MK_SCOPE_GUARD__) return;
    window.__MK_SCOPE_GUARD__ = true;
  } catch (e) {
    return;
  }

  // Query parameters of the sign-in and hand-off routes, which must never be sent back.
  var SIGNIN_PARAMETERS = ["auth", "next", "redirect", "share", "morvek_sso", "signin", "login", "ticket"];
  var LAUNCHER_PATHS = ["", "/", "/index.html", "/index.htm", "/home"];
  var OPEN_PANEL = "/app/browser";
  var BOUNCE_KEY = "morvek.scope.bounce";
  var BOUNCE_LIMIT = 3;
  var BOUNCE_WINDOW_MS = 15000;
  var FALLBACK_PARAMETER = "mkb";
  var FALLBACK_LIMIT = 2;

  function isLauncherPath(path) {
    return LAUNCHER_PATHS.indexOf(path) !== -1;
  }

  function parse(address) {
    try {
      return new URL(address);
    } catch (e) {
      return null;
    }
  }

  // Opaque origins ("null") are never the same origin as anything.
  function sameOrigin(a, b) {
    return a.origin !== "null" && a.origin === b.origin;
  }

  // The address the top window must go back to, or "" to leave it where it is. Pure.
  function scopeTarget(start, here, referrer) {
    try {
      var startUrl = parse(start);
      var hereUrl = parse(here);
      if (!startUrl || !hereUrl) return "";
      if (!sameOrigin(hereUrl, startUrl)) return "";
      var segment = /^\/app\/([^\/]+)/.exec(startUrl.pathname);
      if (!segment) return "";
      var own = "/app/" + segment[1];
      if (own === OPEN_PANEL) return "";
      var path = hereUrl.pathname;
      if (path === own || path.indexOf(own + "/") === 0) return "";
      for (var i = 0; i < SIGNIN_PARAMETERS.length; i++) {
        if (hereUrl.searchParams.has(SIGNIN_PARAMETERS[i])) return "";
      }
      if (isLauncherPath(path)) return startUrl.href;
      if (referrer) {
        var from = parse(referrer);
        if (from && sameOrigin(from, startUrl) && isLauncherPath(from.pathname)) return startUrl.href;
      }
      return "";
    } catch (e) {
      return "";
    }
  }

  // The return counter carried in the address, for windows without session storage.
  function fallbackCount(here) {
    var found = /[?&]mkb=(\d*)/.exec(here);
    return found && found[1] ? Number(found[1]) | 0 : 0;
  }

  // target with its counter parameter set to count; every other query part is kept as it is.
  function withFallbackCount(target, count) {
    var url = new URL(target);
    var parts = url.search ? url.search.slice(1).split("&") : [];
    var kept = [];
    var placed = false;
    for (var i = 0; i < parts.length; i++) {
      if (parts[i].split("=")[0] === FALLBACK_PARAMETER) {
        if (!placed) kept.push(FALLBACK_PARAMETER + "=" + count);
        placed = true;
      } else {
        kept.push(parts[i]);
      }
    }
    if (!placed) kept.push(FALLBACK_PARAMETER + "=" + count);
    url.search = "?" + kept.join("&");
    return url.href;
  }

  try {
    window.__mkScopeTarget = scopeTarget;
  } catch (e) {}

  try {
    if (window.top !== window.self) return;
    var start = window.__MK_PANEL_URL;
    if (typeof start !== "string" || !start) return;
    var here = String(window.location.href);
    var referrer = "";
    try {
      referrer = String(document.referrer || "");
    } catch (e) {
      referrer = "";
    }
    var target = scopeTarget(start, here, referrer);
    if (!target) return;

    var now = Date.now();
    var counted = false;
    try {
      var storage = window.sessionStorage;
      var count = 0;
      var stored = storage.getItem(BOUNCE_KEY);
      if (stored !== null && stored !== undefined) {
        var record = JSON.parse(stored);
        if (
          record !== null &&
          typeof record === "object" &&
          typeof record.t === "number" &&
          now - record.t < BOUNCE_WINDOW_MS &&
          typeof record.n === "number"
        ) {
          count = record.n | 0;
        }
      }
      if (count >= BOUNCE_LIMIT) return;
      storage.setItem(BOUNCE_KEY, JSON.stringify({ n: count + 1, t: now }));
      counted = true;
    } catch (e) {
      counted = false;
    }

    if (counted) {
      window.location.replace(target);
      return;
    }
    var seen = fallbackCount(here);
    if (seen >= FALLBACK_LIMIT) return;
    window.location.replace(withFallbackCount(target, seen + 1));
  } catch (e) {}
})();
