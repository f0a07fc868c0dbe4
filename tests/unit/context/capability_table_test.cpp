/*
 * Checks which commands a page may call, given the command's key, the labels of its window and web
 * view, and its origin. Each test builds the capability table and puts questions to its allowed()
 * method. Labels and origins are tried in every combination, and the built-in commands are
 * compared with the catalog's own default-set marks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/capabilities.hpp"
#include "context/settings.hpp"
#include "window_shell/builtin_catalog.hpp"

namespace qf::context {
namespace {

std::string https(std::string_view host, std::string_view rest = "/") {
  return "https://" + std::string(host) + std::string(rest);
}

struct OriginCase {
  std::string name;
  shell::CallOrigin origin;
  bool permitted;
};

// Hosts are built from the settings constants, so the cases follow a change of domain. The refused
// ones sit close to permitted ones: the bare domain beside its subdomains, port 8443 beside an
// explicit 443, http beside https.
std::vector<OriginCase> origin_cases() {
  const std::string other_subdomain = "news." + std::string(kMakerDomain);
  return {
      {"local page", {true, "morvek-app://localhost/index.html"}, true},
      // Whether a page is local is the window shell's one rule; its URL alone grants nothing.
      {"asset origin's URL not marked local", {false, "morvek-app://localhost/index.html"}, false},
      {"asset scheme on another host", {false, "morvek-app://elsewhere/index.html"}, false},
      {"service host with path and query",
       {false, https(kServiceHost, "/app/quorafen?standalone=1&sv=1.0.0.2#top")},
       true},
      {"second host", {false, https(kSecondHost, "/battle/7")}, true},
      {"other subdomain", {false, https(other_subdomain)}, true},
      {"deeper subdomain", {false, https("a.b." + std::string(kMakerDomain))}, true},
      {"bare maker domain", {false, https(kMakerDomain)}, false},
      {"foreign host", {false, "https://foreign.example.org/"}, false},
      {"maker domain as a foreign label",
       {false, https(std::string(kMakerDomain) + ".evil.org")},
       false},
      {"http on the service host", {false, "http://" + std::string(kServiceHost) + "/"}, false},
      {"port 8443", {false, https(kServiceHost, ":8443/")}, false},
      {"port 443 explicit", {false, https(kServiceHost, ":443/app")}, true},
      {"no URL", {false, ""}, false},
  };
}

struct LabelCase {
  std::string label;
  bool permitted;
};

// The exact label "main" must match in full and in case, while "private-" shows that the part
// after a prefix may be empty.
const std::vector<LabelCase> kLabels = {
    {"main", true},
    {"Main", false},
    {"main2", false},
    {"morvek-game", false},
    {"morvek-battle-x", true},
    {"private-", true},
    {"private-x", true},
    {"", false},
};

// A call needs both a permitted label and a permitted origin; neither makes up for the other. With
// 4 of 8 labels and 6 of 14 origins permitted, 24 of the 112 combinations must pass.
TEST(CapabilityCheck, WindowLabelsAndOriginsTogether) {
  const auto table = build_capability_table();
  for (const auto& label : kLabels) {
    for (const auto& origin : origin_cases()) {
      SCOPED_TRACE("label \"" + label.label + "\", origin: " + origin.name);
      // The window and its web view get the same label here; the last test tells the two apart.
      EXPECT_EQ(table->allowed("morvek_window_ctl", label.label, label.label, origin.origin),
                label.permitted && origin.permitted);
    }
  }
}

// Asked from a service page in the main window, where label and origin both pass, so the key alone
// decides.
TEST(CapabilityCheck, BuiltinCommandsOnlyFromTheDefaultSets) {
  const auto table = build_capability_table();
  const shell::CallOrigin panel{false, https(kServiceHost, "/app/quorafen")};
  struct Case {
    std::string key;
    bool permitted;
  };
  // Built-in commands are keyed "module.command", the application's own by bare name. Keys match
  // exactly: a missing module, a capital letter or hyphens for underscores are all refused, just
  // like an unknown name.
  const std::vector<Case> cases = {
      {"window.title", true},
      {"window.internal_toggle_maximize", true},
      {"event.listen", true},
      {"webview.internal_toggle_devtools", true},
      {"window.set_title", false},
      {"window.close", false},
      {"webview.create_webview", false},
      {"app.show", false},
      {"title", false},
      {"Window.title", false},
      {"selvra_devtools", true},
      {"selvra_set_options", true},
      {"morvek_signin_state", true},
      {"morvek-signin-state", false},
      {"unknown_command", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(table->allowed(c.key, "main", "main", panel), c.permitted);
  }
}

TEST(CapabilityCheck, PlaceholderPageMayCallEveryPermittedCommand) {
  const auto table = build_capability_table();
  const shell::CallOrigin placeholder{true, "morvek-app://localhost/index.html"};
  std::size_t allowed = 0;
  for (const auto& module : shell::builtin_modules()) {
    for (const auto& command : module.commands) {
      const std::string key = std::string(module.name) + "." + std::string(command.name);
      SCOPED_TRACE(key);
      // Works both ways: a command outside the default set must be refused even to the local page.
      EXPECT_EQ(table->allowed(key, "main", "main", placeholder), command.in_default_set);
      if (command.in_default_set) ++allowed;
    }
  }
  // Equals the sum of the default-set sizes that the manifest tests expect for the nine modules.
  // The total below is 20 higher, which leaves room for the keys that belong to no built-in
  // module.
  EXPECT_EQ(allowed, 92U);
  EXPECT_EQ(table->allowed_key_count(), 112U);
}

TEST(CapabilityCheck, WebViewLabelAloneGrantsNothing) {
  // No grant carries web-view label patterns: only the window's label counts.
  const auto table = build_capability_table();
  const shell::CallOrigin panel{false, https(kServiceHost)};
  // The second argument is the window's label and the third the web view's. Swapping the same two
  // values turns the answer round.
  EXPECT_FALSE(table->allowed("morvek_app_ready", "morvek-game", "main", panel));
  EXPECT_TRUE(table->allowed("morvek_app_ready", "main", "morvek-game", panel));
}

}  // namespace
}  // namespace qf::context
