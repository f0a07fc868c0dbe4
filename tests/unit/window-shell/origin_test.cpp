/*
 * Checks two questions about addresses: whether two of them share an origin, and whether a parsed
 * one is the local origin of a given scheme. The first test compares pairs in both orders. The
 * second parses each address with url::parse, compares it with its own serialised form and with a
 * fixed https origin, and passes the parsed URL to is_local_origin.
 */
#include "origin.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qf::shell::detail {
namespace {

TEST(Origin, SameSchemeHostAndPortIsTheSameOrigin) {
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  // Scheme case and default ports are normalised, so HTTPS equals https and :443 equals no port.
  // Host case is ignored for https but kept for morvek-app, where LOCALHOST and localhost differ.
  // Empty or unreadable text matches nothing, not even itself.
  const Case cases[] = {
      {"https://a.example/x?q=1#f", "https://a.example/y", true},
      {"https://a.example/", "https://A.Example/", true},
      {"HTTPS://a.example/", "https://a.example/", true},
      {"https://a.example:443/", "https://a.example/", true},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b", true},
      {"morvek-app://localhost/index.html", "morvek-app://localhost/virtual?q=1", true},
      {"about:blank", "about:blank", true},
      {"https://a.example/", "http://a.example/", false},
      {"https://a.example/", "https://b.example/", false},
      {"https://a.example/", "https://a.example.evil/", false},
      {"https://a.example/", "https://a.example:8443/", false},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8081/", false},
      {"morvek-app://localhost/index.html", "http://localhost/index.html", false},
      {"morvek-app://localhost/index.html", "morvek-app://LOCALHOST/index.html", false},
      {"morvek-app://localhost/index.html", "about:blank", false},
      {"https://a.example/", "", false},
      {"", "", false},
      {"no url at all", "no url at all", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_origin(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(same_origin(c.b, c.a), c.same) << c.b << " | " << c.a;
  }
}

// What the web engine accepts the window shell reads the same way: no stray percent sign makes an
// address unreadable, and the local origin is exactly one scheme, one host and no port.
TEST(Origin, AddressesAsTheEngineReadsThem) {
  struct Case {
    std::string address;
    bool on_panel_origin;
    bool local;
  };
  const std::string panel_origin = "https://app.morvek.example/";
  // Stray or incomplete percent sequences in path, query or fragment leave the origin unchanged.
  // For the local scheme the host must be literally localhost: %6cocalhost is refused although %6c
  // decodes to l, and so is the form without //, which has no host.
  const Case cases[] = {
      {"https://app.morvek.example/app/quorafen?q=100%", true, false},
      {"https://app.morvek.example/app/quorafen?q=%zz", true, false},
      {"https://app.morvek.example/app/quorafen#%", true, false},
      {"https://app.morvek.example/a%/b", true, false},
      {"https://app.morvek.example/app/quorafen?q=%00", true, false},
      {"https://app.morvek.example/app/quorafen?name=caf%E9", true, false},
      {"https://app.morvek.example/app/quorafen?q=%E2%80", true, false},
      {"HTTPS://APP.MORVEK.EXAMPLE/app/quorafen", true, false},
      {"https://app.morvek.example:8443/", false, false},
      {"morvek-app://localhost/index.html", false, true},
      {"MORVEK-APP://localhost/index.html", false, true},
      {"morvek-app://localhost/a%/b?q=100%#%", false, true},
      {"morvek-app://LOCALHOST/index.html", false, false},
      {"morvek-app://localhost:1234/index.html", false, false},
      {"morvek-app://%6cocalhost/index.html", false, false},
      {"morvek-app://localhost.evil/index.html", false, false},
      {"morvek-app:localhost/index.html", false, false},
      {"https://localhost/index.html", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto parsed = url::parse(c.address);
    // The lines below dereference parsed, so an address that does not parse ends the whole test
    // and leaves later rows unchecked.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(same_origin(c.address, parsed->href())) << "its own serialisation";
    EXPECT_EQ(same_origin(c.address, panel_origin), c.on_panel_origin);
    EXPECT_EQ(is_local_origin(*parsed, "morvek-app"), c.local);
  }
}

}  // namespace
}  // namespace qf::shell::detail
