#include "context/panel_address.hpp"

#include <gtest/gtest.h>

#include <string>

#include "context/settings.hpp"

namespace {

const std::string kHost(qf::context::kServiceHost);
const std::string kPanel(qf::context::kPanelUrl);

TEST(PanelUrl, IsHttpsOnTheServiceHost) {
  const auto panel = qf::context::parsed_panel_url();
  ASSERT_TRUE(panel.has_value());
  EXPECT_EQ(panel->href(), kPanel);
  EXPECT_EQ(panel->hostname(), kHost);
  EXPECT_TRUE(qf::context::is_https_on_panel_host(*panel, *panel));
}

TEST(OwnPanelAddress, OnlyTheMainWindowOnHttpsPanelHost) {
  struct Case {
    std::string label;
    std::string url;
    bool own;
  };
  const Case cases[] = {
      {"main", kPanel, true},
      {"main", "https://" + kHost + "/other/path?q=1#f", true},
      {"main", "https://" + kHost + ":443/", true},
      {"main", "https://" + kHost + ":8443/", true},  // the port is not compared
      {"main", "HTTPS://APP.MORVEK.EXAMPLE/",
       kHost == "app.morvek.example"},  // as the parser writes it
      {"main", "http://" + kHost + "/app/quorafen", false},
      {"main", "https://play.morvek.example/app/quorafen", false},
      {"main", "https://sub." + kHost + "/", false},
      {"main", "https://other.example/", false},
      {"main", "morvek-app://localhost/index.html", false},
      {"main", "about:blank", false},
      {"main", "not a url", false},
      {"main", "", false},
      {"Main", "https://" + kHost + "/", false},
      {"main ", "https://" + kHost + "/", false},
      {"morvek-battle-1", kPanel, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qf::context::is_own_panel_address(c.label, c.url), c.own)
        << c.label << " | " << c.url;
  }
}

}  // namespace
