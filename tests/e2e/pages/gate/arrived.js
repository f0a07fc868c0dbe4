// A page that loaded: says where it is, and says it again after more than one retry period of the
// gate page. The second report only comes if no gate page has taken this page's place meanwhile.
await qf.report("arrived", location.pathname);
setTimeout(() => qf.report("still", location.pathname), 11000);
