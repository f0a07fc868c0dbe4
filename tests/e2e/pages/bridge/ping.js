// Posts a speech ping to this window and says whether a pong came back within `ms`.
function pingPong(ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => done(false), ms);
    function done(value) {
      clearTimeout(timer);
      window.removeEventListener("message", onMessage);
      resolve(value);
    }
    function onMessage(event) {
      if (event.data && event.data.type === "morvek.tts.pong") done(true);
    }
    window.addEventListener("message", onMessage);
    window.postMessage({ type: "morvek.tts.ping" }, "*");
  });
}
