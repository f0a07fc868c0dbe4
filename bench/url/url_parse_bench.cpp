// Parse cost per URL: the panel URL, a few typical shapes, and every conformance input.
// Also counts heap allocations per parse (the result's own buffer is one).

#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "url/url.hpp"

namespace {

// Times one input and counts its allocations as the difference of the global counter around the
// parse. The counter covers the whole process, so nothing else may allocate between the two
// readings.
void parse_one(benchmark::State& state, const char* input) {
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = qf::bench::allocation_count();
    auto url = qf::url::parse(input);
    // Read while the result is still alive; releasing it later does not matter, as only operator
    // new is counted.
    allocations += qf::bench::allocation_count() - before;
    benchmark::DoNotOptimize(url);
  }
  state.counters["allocs_per_url"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  // Iterations per second, inverted, give seconds per parse: 1,000,000 iterations in 0.25 s are
  // 4,000,000 per second, so 2.5e-7 s, or 250 ns.
  state.counters["ns_per_url"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(parse_one, panel_url,
                  "https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2");
BENCHMARK_CAPTURE(parse_one, deep_link,
                  "https://app.morvek.example/app/quorafen/items/42/edit?tab=history&from=%2Fhome"
                  "#section-3");
// The literal is split because a hex escape takes in every hex digit that follows: without the
// break, the "c" of "cher" would become part of \xBC.
BENCHMARK_CAPTURE(parse_one, international_domain,
                  "https://b\xC3\xBC"
                  "cher.example/k\xC3\xA4se");
BENCHMARK_CAPTURE(parse_one, ipv6_literal, "http://[2001:db8::ff00:42:8329]:8080/path");

// has_base tells a case without a base from one whose base is the empty string.
struct WptCase {
  std::string input;
  std::string base;
  bool has_base = false;
};

std::vector<WptCase> load_wpt_inputs() {
  std::vector<WptCase> cases;
  std::ifstream in(std::string(QF_WPT_DIR) + "/urltestdata.json");
  // With exceptions off, a missing or malformed file gives a discarded value, which is no array,
  // so the caller receives an empty list.
  const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
  if (!data.is_array()) return cases;
  for (const nlohmann::json& entry : data) {
    // Array entries that are not objects, such as plain text remarks, hold no case.
    if (!entry.is_object()) continue;
    WptCase c;
    c.input = entry.at("input").get<std::string>();
    if (entry.at("base").is_string()) {
      c.base = entry.at("base").get<std::string>();
      c.has_base = true;
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

void parse_wpt_inputs(benchmark::State& state) {
  const std::vector<WptCase> cases = load_wpt_inputs();
  if (cases.empty()) {
    state.SkipWithError("urltestdata.json not found");
    return;
  }
  // Bases are parsed once up front: the figure is the cost of the inputs.
  std::vector<std::optional<qf::url::Url>> bases;
  // bases runs parallel to cases: every case adds exactly one entry, empty when it has no base or
  // its base does not parse, so that one index serves both.
  for (const WptCase& c : cases) {
    if (!c.has_base) {
      bases.emplace_back();
      continue;
    }
    auto base = qf::url::parse(c.base);
    bases.push_back(base ? std::optional<qf::url::Url>(*base) : std::nullopt);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // An empty entry has two meanings, and has_base separates them. Parsing such an input
      // without its base would measure a different case.
      if (cases[i].has_base && !bases[i]) continue;
      auto url = qf::url::parse(cases[i].input, bases[i] ? &*bases[i] : nullptr);
      benchmark::DoNotOptimize(url);
    }
  }
  state.counters["ns_per_url"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(cases.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(parse_wpt_inputs);

}  // namespace

BENCHMARK_MAIN();
