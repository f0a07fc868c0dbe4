/*
 * Tests the decision whether a window shows the panel's own page, which rests on the window label
 * and the URL together.
 */
#include "main/own_page.hpp"

#include <gtest/gtest.h>

#include <string>

#include "context/settings.hpp"

namespace {

TEST(IsOwnPanelAddress, NeedsTheMainLabelAndHttpsOnThePanelHost) {
  const std::string host(qf::context::kServiceHost);
  struct Case {
    std::string label;
    std::string url;
    bool own;
  };
  // The label must match exactly, so a capital or a trailing space is enough to fail. Of the URL
  // only scheme and host count: port 8443 or another path still passes, plain http does not.
  const Case cases[] = {
      {"main", std::string(qf::context::kPanelUrl), true},
      {"main", "https://" + host + "/other?q#f", true},
      {"main", "https://" + host + ":443/", true},
      {"main", "https://" + host + ":8443/", true},
      {"main", "http://" + host + "/app/quorafen", false},
      {"main", "https://other.example/", false},
      {"main", "morvek-app://localhost/index.html", false},
      {"main", "about:blank", false},
      {"main", "", false},
      {"Main", "https://" + host + "/", false},
      {"morvek-battle-1", std::string(qf::context::kPanelUrl), false},
      {"main ", "https://" + host + "/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qf::app::is_own_panel_address(c.label, c.url), c.own) << c.label << " " << c.url;
  }
}

}  // namespace
