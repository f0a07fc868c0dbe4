// The capability check runs for every page call: goal under 1 microsecond per check.

#include <benchmark/benchmark.h>

#include <string>

#include "context/capabilities.hpp"
#include "context/settings.hpp"
#include "url/url.hpp"

namespace {

using qf::context::build_capability_table;
using qf::shell::CallOrigin;

// Built on first use and kept for the whole run, so Check gets a ready string and its timed loop
// holds no string building. The false marks a remote page; AllowedLocalPage passes true.
const CallOrigin& panel_origin() {
  static const CallOrigin origin{false, "https://" + std::string(qf::context::kServiceHost) +
                                            "/app/quorafen?standalone=1&sv=1.0.0.2"};
  return origin;
}

void Check(benchmark::State& state, std::string_view key, std::string_view label,
           const CallOrigin& origin, bool expected) {
  // The table is built and the answer tried once before the timed loop, so a changed rule shows up
  // as a benchmark error and not as the time of another path. The one label stands for both the
  // window and the web view.
  const auto table = build_capability_table();
  if (table->allowed(key, label, label, origin) != expected) {
    state.SkipWithError("unexpected outcome");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(table->allowed(key, label, label, origin));
  }
}

void AllowedFromThePanel(benchmark::State& state) {
  Check(state, "morvek_window_ctl", "main", panel_origin(), true);
}
void AllowedSubdomainPattern(benchmark::State& state) {
  static const CallOrigin origin{false,
                                 "https://news." + std::string(qf::context::kMakerDomain) + "/"};
  Check(state, "window.title", "private-7", origin, true);
}
void AllowedLocalPage(benchmark::State& state) {
  static const CallOrigin origin{true, "morvek-app://localhost/index.html"};
  Check(state, "morvek_app_ready", "main", origin, true);
}
void RefusedForeignHost(benchmark::State& state) {
  // Key and label are those of AllowedFromThePanel, so the refusal comes from the origin alone.
  static const CallOrigin origin{false, "https://foreign.example.org/page?x=1"};
  Check(state, "morvek_window_ctl", "main", origin, false);
}
void RefusedWindowLabel(benchmark::State& state) {
  // None of "main", "morvek-battle-*" and "private-*" covers "morvek-game"; sharing the "morvek-"
  // start is not enough.
  Check(state, "morvek_window_ctl", "morvek-game", panel_origin(), false);
}
void RefusedOutsideDefaultSet(benchmark::State& state) {
  // Only the key differs from AllowedFromThePanel.
  Check(state, "window.set_title", "main", panel_origin(), false);
}
// The URL parse that every remote check includes, for comparison.
void ParsePanelUrl(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qf::url::parse(panel_origin().url));
}
void BuildTable(benchmark::State& state) {
  // The table is dropped within its iteration, so the time covers building and freeing it.
  for (auto _ : state) benchmark::DoNotOptimize(build_capability_table());
}

BENCHMARK(AllowedFromThePanel);
BENCHMARK(AllowedSubdomainPattern);
BENCHMARK(AllowedLocalPage);
BENCHMARK(RefusedForeignHost);
BENCHMARK(RefusedWindowLabel);
BENCHMARK(RefusedOutsideDefaultSet);
BENCHMARK(ParsePanelUrl);
BENCHMARK(BuildTable)->Unit(benchmark::kMicrosecond);

}  // namespace
