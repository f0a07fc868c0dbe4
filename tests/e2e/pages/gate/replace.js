// The main window's page: opens a further window on an address whose connection is reset, then
// starts a navigation to a slow address and replaces it with another before the answer comes.
const { further, slow, replacing } = window.GATE_ADDRESSES;
await qf.report("opened",
                await qf.invoke("morvek_open_window", { url: further, label: "morvek-battle-1" }));
location.href = slow;
await new Promise((resolve) => setTimeout(resolve, 1000));
location.replace(replacing);
