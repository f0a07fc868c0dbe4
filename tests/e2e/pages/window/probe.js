// Reads of a window's state through the window shell's built-in commands, and a wait for a state.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function read(command, label) {
  const outcome = await qf.invoke(command, label === undefined ? {} : { label });
  return outcome.ok ? outcome.value : { error: outcome.error };
}

async function windowState(label) {
  const [size, maximized, fullscreen, decorated, position, outer, monitor] = await Promise.all([
    read("window.inner_size", label), read("window.is_maximized", label),
    read("window.is_fullscreen", label), read("window.is_decorated", label),
    read("window.outer_position", label), read("window.outer_size", label),
    read("window.current_monitor", label)]);
  let centred = null;
  if (monitor && monitor.work_area && outer && position) {
    const area = monitor.work_area;
    const dx = position.x + outer.width / 2 - (area.position.x + area.size.width / 2);
    const dy = position.y + outer.height / 2 - (area.position.y + area.size.height / 2);
    // The window manager's frame is not even (a title bar on top): allow for half of it.
    const slackX = (outer.width - size.width) / 2 + 1;
    const slackY = (outer.height - size.height) / 2 + 1;
    centred = Math.abs(dx) <= slackX && Math.abs(dy) <= slackY;
  }
  return { width: size.width, height: size.height, maximized, fullscreen, decorated, centred, position, outer, area: monitor && monitor.work_area };
}

// The state once `done(state)` holds, or the last state read when it never does.
async function waitState(done, label) {
  let state = await windowState(label);
  for (let i = 0; i < 100 && !done(state); i++) {
    await sleep(100);
    state = await windowState(label);
  }
  return state;
}

async function windowLabels() {
  const labels = await read("window.get_all_windows");
  return Array.isArray(labels) ? labels.slice().sort() : labels;
}

async function waitLabels(done) {
  let labels = await windowLabels();
  for (let i = 0; i < 100 && !done(labels); i++) {
    await sleep(100);
    labels = await windowLabels();
  }
  return labels;
}
