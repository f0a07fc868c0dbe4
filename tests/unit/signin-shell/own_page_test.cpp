/*
 * Runs pairs of window label and address through is_own_panel_address and compares each answer
 * with the flag in the table. A true answer needs the label, the https scheme and the host to
 * match together, while path, query and port may vary.
 */
#include "signin/own_page.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Case {
  std::string_view label;
  std::string_view url;
  bool own;
};

// The last three rows use an address that passes under "main", so only the label can turn them
// down: case and a trailing space both count.
constexpr Case kCases[] = {
    {"main", "https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2", true},
    {"main", "https://app.morvek.example/other/path?q=1#f", true},
    {"main", "https://app.morvek.example:8443/", true},  // the port is not compared
    {"main", "https://APP.morvek.example/", true},       // hosts compare as the parser writes them
    {"main", "http://app.morvek.example/app/quorafen", false},
    {"main", "https://play.morvek.example/app/quorafen", false},
    {"main", "https://sub.app.morvek.example/", false},
    {"main", "morvek-app://localhost/index.html", false},
    {"main", "not a url", false},
    {"main", "", false},
    {"morvek-battle-1", "https://app.morvek.example/app/quorafen", false},
    {"Main", "https://app.morvek.example/app/quorafen", false},
    {"main ", "https://app.morvek.example/app/quorafen", false},
};

TEST(OwnPanelAddress, OnlyTheMainWindowOnHttpsPanelHost) {
  for (const Case& c : kCases) {
    EXPECT_EQ(qf::signin::is_own_panel_address(c.label, c.url), c.own) << c.label << " | " << c.url;
  }
}

}  // namespace
