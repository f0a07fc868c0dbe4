// A page that loaded: says where it is, and says it again once the test asks. The second report
// only comes if no gate page has taken this page's place meanwhile.
await qf.report("arrived", location.pathname);
for (;;) {
  try {
    if (await (await fetch("/__gate/ask", { cache: "no-store" })).json()) break;
  } catch (error) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
await qf.report("still", location.pathname);
