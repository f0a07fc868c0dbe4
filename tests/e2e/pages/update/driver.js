// The update tests' page: it runs the steps that the test hands it one at a time (long-polling
// /__update/next) and reports each answer as "answer". Progress events are collected as the
// compact text of their payload, in arrival order.
const MiB = 1024 * 1024;
const events = [];
await window.__MORVEK_SHELL__.listen("morvek://update-progress", (e) => {
  events.push(JSON.stringify(e.payload));
});

// Chunk i: a 256-byte pattern that shifts with i, repeated; the first chunk starts with `header`.
function chunkBytes(i, size, header) {
  const bytes = new Uint8Array(size);
  for (let j = 0; j < 256 && j < size; j++) bytes[j] = (j * 31 + i * 7) & 0xff;
  for (let filled = 256; filled < size; filled *= 2) bytes.copyWithin(filled, 0, filled);
  if (i === 0 && header) {
    for (let j = 0; j < header.length; j++) bytes[j] = header.charCodeAt(j);
  }
  return bytes;
}

function base64(bytes) {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary);
}

async function eventsSettled(count, ms) {
  const deadline = performance.now() + ms;
  while (events.length < count && performance.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function stream(step) {
  const begin = await qf.invoke("morvek_update_begin", { filename: step.filename, total: step.total });
  const failures = [];
  const before = events.length;
  if (begin.ok) {
    for (let i = 0; i < step.chunks; i++) {
      const answer = await qf.invoke("morvek_update_chunk", {
        data: base64(chunkBytes(i, step.chunk_size, step.header)),
      });
      if (!answer.ok || answer.value !== null) failures.push({ index: i, answer });
    }
    await eventsSettled(before + step.chunks, 10000);
  }
  return { begin, failures, events: events.splice(0) };
}

async function run(step) {
  switch (step.op) {
    case "invoke":
      return qf.invoke(step.cmd, step.args);
    case "events":
      await eventsSettled(step.count || 0, 5000);
      return events.splice(0);
    case "stream":
      return stream(step);
    default:
      return { unknown: step.op };
  }
}

for (;;) {
  let step = null;
  try {
    const reply = await fetch("/__update/next", { cache: "no-store" });
    step = await reply.json();
  } catch (e) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    continue;
  }
  if (step === null) continue;
  await qf.report("answer", { seq: step.seq, result: await run(step) });
}
