#include "main/gate_page.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scripts/scripts.hpp"

extern char** environ;

namespace qf::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Case {
  std::string input;
  std::string expected;
};

TEST(GatePage, HtmlEscape) {
  const std::vector<Case> cases = {
      {"", ""},
      {"Quorafen", "Quorafen"},
      {"کورافن", "کورافن"},
      {"&", "&amp;"},
      {"&amp;", "&amp;amp;"},
      {"&lt;", "&amp;lt;"},
      {"<b>", "&lt;b&gt;"},
      {"\"quoted\"", "&quot;quoted&quot;"},
      {"a&<>\"b", "a&amp;&lt;&gt;&quot;b"},
      {"it's\t\n", "it's\t\n"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(html_escape(input), expected) << input;
  }
}

TEST(GatePage, ScriptStringLiteral) {
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2",
       R"("https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\\\"", R"("\\\"")"},
      {"</script><script>x()</script>", R"("\u003C/script>\u003Cscript>x()\u003C/script>")"},
      {"<!--", R"("\u003C!--")"},
      {"a\nb\rc", R"("a\nb\rc")"},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c",
       R"("a\u2028b\u2029c")"},
      {"\xE2\x80\xA7\xE2\x80\xAA", "\"\xE2\x80\xA7\xE2\x80\xAA\""},
      {std::string("\t\x01\x1F\x7F", 4) + std::string(1, '\0'),
       R"("\u0009\u0001\u001F\u007F\u0000")"},
      {"'${x}`", R"("'${x}`")"},
      {"کورافن 📡", "\"کورافن 📡\""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(script_string_literal(input), expected) << input;
  }
}

TEST(GatePage, ErrorText) {
  EXPECT_EQ(gate_error_text(13), "کدِ خطا · error 13");
  EXPECT_EQ(gate_error_text(0), "کدِ خطا · error 0");
  EXPECT_EQ(gate_error_text(-2147483647 - 1), "کدِ خطا · error -2147483648");
}

TEST(EmbeddedTexts, BridgeCarriesTheMakersDomainOfThisBuild) {
  const std::string_view bridge = scripts::desktop_bridge_script();
  EXPECT_THAT(std::string(bridge), HasSubstr("\"" QF_MAKER_DOMAIN "\".toLowerCase()"));
  EXPECT_THAT(std::string(bridge), Not(HasSubstr("@QF_MAKER_DOMAIN@")));
  EXPECT_TRUE(bridge.ends_with("})();\n"));
  EXPECT_TRUE(scripts::gate_page_template().ends_with("</html>\n"));
}

constexpr std::string_view kStartUrl =
    "https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2";

TEST(GatePage, FilledPageHoldsTheExactTexts) {
  for (const std::string title : {"Quorafen", "کورافن"}) {
    SCOPED_TRACE(title);
    const std::string page = gate_page_html(title, 13, kStartUrl);
    EXPECT_TRUE(page.starts_with("<!doctype html>"));
    for (const std::string& part : {
             std::string(R"(<html lang="fa" dir="rtl">)"),
             std::string(R"(<meta charset="utf-8">)"),
             std::string(R"(<meta name="viewport" content="width=device-width,initial-scale=1">)"),
             "<title>" + title + "</title>",
             "<h1>" + title + "</h1>",
             std::string("📡"),
             std::string("<p>به کارسازِ موروک دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده "
                         "ثانیه خودمان دوباره میکوشیم.</p>"),
             std::string("<p class=\"en\">The Morvek server cannot be reached. Check the internet "
                         "connection — we retry every 10 seconds.</p>"),
             std::string(R"(<button id="r">دوباره بکوش · Retry</button>)"),
             std::string("<small>کدِ خطا · error 13</small>"),
             std::string(R"("https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2")"),
         }) {
      EXPECT_THAT(page, HasSubstr(part));
    }
    EXPECT_THAT(page, Not(HasSubstr("{{")));
  }
}

TEST(GatePage, ValuesAreTextNeverMarkup) {
  const std::string page =
      gate_page_html("A&B <i>\"x\"</i> {{START_URL_LITERAL}}", -1, "https://h/\"</script><b>");
  EXPECT_THAT(page, HasSubstr("<title>A&amp;B &lt;i&gt;&quot;x&quot;&lt;/i&gt; "
                              "{{START_URL_LITERAL}}</title>"));
  EXPECT_THAT(page, HasSubstr("<h1>A&amp;B &lt;i&gt;&quot;x&quot;&lt;/i&gt; "
                              "{{START_URL_LITERAL}}</h1>"));
  EXPECT_THAT(page, HasSubstr("<small>کدِ خطا · error -1</small>"));
  EXPECT_THAT(page, Not(HasSubstr("<b>")));
  EXPECT_THAT(page, Not(HasSubstr("<i>")));
}

// Runs the page's script element in node against a stub document.
class RetryScript : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QF_NODE_EXECUTABLE
    GTEST_SKIP() << "node not found at configure time";
#else
    std::string dir_template = (std::filesystem::temp_directory_path() / "qf-gate-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
    dir_ = dir_template;
#endif
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  nlohmann::json run(const std::string& page) {
#ifdef QF_NODE_EXECUTABLE
    const std::string page_path = (dir_ / "page.html").string();
    const std::string out_path = (dir_ / "out.json").string();
    std::filesystem::remove(out_path);
    std::ofstream(page_path, std::ios::binary) << page;
    std::vector<std::string> args = {QF_NODE_EXECUTABLE, QF_RETRY_SCRIPT_RUNNER, page_path,
                                     out_path};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return nullptr;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return nullptr;
    }
    std::ifstream in(out_path, std::ios::binary);
    return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr,
                                 false);
#else
    (void)page;
    return nullptr;
#endif
  }

  std::filesystem::path dir_;
};

TEST_F(RetryScript, ReplacesTheAddressByExactlyTheStartUrl) {
  const std::vector<std::string> start_urls = {
      std::string(kStartUrl),
      "https://app.morvek.example/app/quorafen?q=\"quoted\"&b=\\back\\slash",
      "https://app.morvek.example/</script><script>location.replace('x')</script>",
      "https://app.morvek.example/</SCRIPT >\n<!--<script>",
      "https://app.morvek.example/a\xE2\x80\xA8"
      "b\xE2\x80\xA9"
      "c\r\nd",
      "https://app.morvek.example/'${x}`\t\x01\x7F",
      "https://app.morvek.example/کورافن?t=📡#&amp;",
  };
  for (const auto& url : start_urls) {
    SCOPED_TRACE(url);
    const nlohmann::json result = run(gate_page_html("کورافن", 12, url));
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(result["scripts"], 1);
    EXPECT_EQ(result["periods"], nlohmann::json::array({10000}));
    EXPECT_EQ(result["replaced"], nlohmann::json::array({url, url}));
  }
}

}  // namespace
}  // namespace qf::app
