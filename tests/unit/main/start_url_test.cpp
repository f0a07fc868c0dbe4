/*
 * Tests which address the main window opens at the start. The first command line argument is used
 * if it is an https URL on the panel host; otherwise the panel's default URL is taken.
 */
#include "main/start_url.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "context/settings.hpp"

namespace {

const std::string kPanel(qf::context::kPanelUrl);
const std::string kHost(qf::context::kServiceHost);

struct StartCase {
  std::string name;
  std::vector<std::string> args;
  std::string expected;
};

TEST(ChooseStartUrl, KeepsOnlyAFirstArgumentThatIsHttpsOnThePanelHost) {
  const std::string same_host = "https://" + kHost + "/other/path?x=1&y=2#part";
  std::string upper_host;
  // Derived from kHost, so the case with capitals keeps up with a change of the configured host.
  for (const char c : kHost) upper_host.push_back(static_cast<char>(std::toupper(c)));
  // An accepted argument comes back unchanged, with its capitals, port and user information. The
  // host is compared as a whole, so a longer name that only starts or ends with it gives the
  // default. A bad first argument is not skipped: the good one after it is never used.
  const std::vector<StartCase> cases = {
      {"no argument", {}, kPanel},
      {"same host, other path, query, fragment", {same_host}, same_host},
      {"port 8443", {"https://" + kHost + ":8443/x"}, "https://" + kHost + ":8443/x"},
      {"capitals kept", {"HTTPS://" + upper_host + "/App"}, "HTTPS://" + upper_host + "/App"},
      {"user information", {"https://u:p@" + kHost + "/"}, "https://u:p@" + kHost + "/"},
      {"http", {"http://" + kHost + "/app/quorafen"}, kPanel},
      {"other host", {"https://other.example/app/quorafen"}, kPanel},
      {"host as a prefix", {"https://" + kHost + ".evil.example/"}, kPanel},
      {"host as a suffix", {"https://x" + kHost + "/"}, kPanel},
      {"not a URL, then a good one", {"not a url", same_host}, kPanel},
      {"switch look-alike", {"--morvek-signin-State"}, kPanel},
      {"switch with a value", {"--morvek-signout=1", same_host}, kPanel},
      {"empty argument", {""}, kPanel},
      {"not UTF-8", {"https://" + kHost + "/\xff\xfe"}, kPanel},
      {"another scheme", {"wss://" + kHost + "/"}, kPanel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qf::app::choose_start_url(c.args), c.expected) << c.name;
  }
}

}  // namespace
