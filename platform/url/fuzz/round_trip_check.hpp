#pragma once
// The property every input must keep: parsing never crashes, and a parsed URL's serialisation
// parses back to itself. Shared by the fuzz target and its regression replay.

#include <array>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace qf::url::fuzz {

// Bases that reach every relative-parsing branch (special, file, non-special, opaque path).
inline constexpr std::array<std::string_view, 5> kBases = {
    "https://user:pass@example.org:8080/a/b/c?q=1#frag",
    "file:///C:/dir/file.txt?x",
    "file://host/share/file",
    "sc://h/p1/p2?q",
    "sc:opaque?q#f",
};

// Returns "" when the property holds, else what broke.
inline std::string check_one(const std::expected<Url, UrlError>& parsed) {
  if (!parsed) return {};
  const Url& url = *parsed;
  const auto reparsed = parse(url.href());
  if (!reparsed) return "serialisation does not parse: " + url.href();
  if (reparsed->href() != url.href()) {
    return "serialisation is not stable: " + url.href() + " -> " + reparsed->href();
  }
  std::string rebuilt = url.protocol();
  if (url.has_host()) {
    rebuilt += "//";
    if (!url.username().empty() || !url.password().empty()) {
      rebuilt += url.username();
      if (!url.password().empty()) rebuilt += ":" + std::string(url.password());
      rebuilt += "@";
    }
    rebuilt += url.host();
  } else if (!url.has_opaque_path() && url.pathname().starts_with("//")) {
    rebuilt += "/.";
  }
  rebuilt += url.pathname();
  const bool has_query = url.href().find('?', rebuilt.size()) == rebuilt.size();
  rebuilt += has_query && url.search().empty() ? "?" : url.search();
  if (rebuilt.size() < url.href().size() && url.hash().empty()) rebuilt += "#";
  rebuilt += url.hash();
  if (rebuilt != url.href()) return "getters do not add up: " + url.href() + " vs " + rebuilt;
  (void)url.origin();
  return {};
}

inline std::string check_round_trip(std::string_view input) {
  if (auto broken = check_one(parse(input)); !broken.empty()) return broken;
  for (const std::string_view base_text : kBases) {
    const auto base = parse(base_text);
    if (!base) return "base does not parse";
    if (auto broken = check_one(parse(input, &*base)); !broken.empty()) return broken;
  }
  return {};
}

}  // namespace qf::url::fuzz
