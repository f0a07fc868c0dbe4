/*
 * Checks the scripts that run ahead of the desktop bridge. A string is first quoted as a script
 * literal, then two builders write window globals with that quoting and put the bridge text after
 * them. The expected texts are exact, down to the newline after each assignment, so a change of
 * order or spacing fails here.
 */
#include "main/init_script.hpp"

#include <gtest/gtest.h>

#include <string>

#include "scripts/scripts.hpp"

namespace {

using namespace std::string_literals;

TEST(QuoteScriptString, EscapesWhatAScriptLiteralCannotHoldAsItIs) {
  struct Case {
    std::string value;
    std::string quoted;
  };
  // The value column holds real bytes, while a backslash in a raw string is one the function must
  // write out. The nul case needs the s suffix: without it the std::string would stop at the nul
  // and hold 3 bytes instead of 7.
  const Case cases[] = {
      {"", R"("")"},
      {"https://a.example/?q=1", R"("https://a.example/?q=1")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"it's", R"("it's")"},
      {"a\tb\nc\rd", R"("a\tb\nc\rd")"},
      {"nul\0end"s, R"("nul\0end")"},
      {"\x01\x7f", R"("\u{1}\u{7f}")"},
      {"e\xcc\x81", R"("e\u{301}")"},  // combining acute accent
      {"a\xe2\x80\x8d"
       "b",
       R"("a\u{200d}b")"},  // zero width joiner
      {"line\xe2\x80\xa8sep", R"("line\u{2028}sep")"},
      {"para\xe2\x80\xa9sep", R"("para\u{2029}sep")"},
      {"nb\xc2\xa0sp", R"("nb\u{a0}sp")"},  // no-break space
      {"a b", R"("a b")"},
      {"\xee\x80\x80", R"("\u{e000}")"},             // private use
      {"\xcd\xb8", R"("\u{378}")"},                  // unassigned
      {"\xef\xbb\xbf", R"("\u{feff}")"},             // format character
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // astral emoji kept as itself
      {"\xd9\x81\xd8\xa7", "\"\xd9\x81\xd8\xa7\""},  // Persian letters kept
      {"bad\xff", "\"bad\xef\xbf\xbd\""},            // invalid UTF-8 reads as U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qf::app::quote_script_string(c.value), c.quoted) << c.quoted;
  }
}

TEST(PanelInitScript, AssignsBothGlobalsBeforeTheBridge) {
  EXPECT_EQ(qf::app::panel_init_script("https://h.example/a\"b", "fa", "BRIDGE();"),
            "window.__MK_PANEL_URL=\"https://h.example/a\\\"b\";\n"
            "window.__MK_BOOT_LANG=\"fa\";\n"
            "BRIDGE();");
  // An empty boot language is still assigned, as an empty string, and not left out.
  EXPECT_EQ(qf::app::panel_init_script("https://h.example/", "", "B"),
            "window.__MK_PANEL_URL=\"https://h.example/\";\nwindow.__MK_BOOT_LANG=\"\";\nB");
  const std::string full = qf::app::panel_init_script("https://h.example/", "en");
  EXPECT_TRUE(full.ends_with(qf::scripts::desktop_bridge_script()));
}

TEST(FurtherWindowInitScript, AnnouncesThePanelUrlWithoutABootLanguage) {
  const std::string script = qf::app::further_window_init_script("https://h.example/app?x=1");
  const std::string head = "window.__MK_PANEL_URL=\"https://h.example/app?x=1\";\n";
  EXPECT_TRUE(script.starts_with(head));
  // Comparing the whole rest proves that nothing, such as a boot language line, stands between the
  // URL and the bridge.
  EXPECT_EQ(script.substr(head.size()), qf::scripts::desktop_bridge_script());
}

}  // namespace
