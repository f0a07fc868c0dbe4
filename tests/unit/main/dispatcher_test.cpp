// The dispatcher table and the command bodies, with a recording window in place of a real one:
// which thread kind each command runs on, what one step does to the window, and what the page
// is answered.
#include "main/dispatcher.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using shell::Answer;
using shell::Json;

constexpr const char* kPanelPage = "https://app.morvek.example/app/quorafen?standalone=1";

// Records every operation; each request is one step, run at once.
class FakeWindow final : public shell::WindowPort, public shell::WindowControl {
 public:
  std::vector<std::string> ops;
  std::vector<std::size_t> step_sizes;  // operations per step
  bool refuse_size = false;

  const std::string& label() const override { return label_; }
  void post(Step step, shell::AnswerSink done) override {
    const std::size_t before = ops.size();
    Answer answer = step(*this);
    step_sizes.push_back(ops.size() - before);
    if (done) done(std::move(answer));
  }
  void post_after_clearing_data(Step step, shell::AnswerSink done) override {
    ops.push_back("clear");
    post(std::move(step), std::move(done));
  }

  void show() override { ops.push_back("show"); }
  void hide() override { ops.push_back("hide"); }
  void focus() override { ops.push_back("focus"); }
  void maximize() override { ops.push_back("maximize"); }
  void unmaximize() override { ops.push_back("unmaximize"); }
  void set_fullscreen(bool on) override { ops.push_back(on ? "fullscreen" : "windowed"); }
  void set_decorations(bool on) override { ops.push_back(on ? "framed" : "frameless"); }
  shell::Result<void> set_size(shell::LogicalSize size) override {
    ops.push_back("size " + std::to_string(static_cast<int>(size.width)) + "x" +
                  std::to_string(static_cast<int>(size.height)));
    if (refuse_size) return std::unexpected(std::string("the size is refused"));
    return {};
  }
  void center() override { ops.push_back("center"); }
  void close() override { ops.push_back("close"); }
  void set_title(const std::string& title) override { ops.push_back("title " + title); }
  shell::Result<void> navigate(const std::string& url) override {
    ops.push_back("navigate " + url);
    return {};
  }
  void load_html(const std::string&) override { ops.push_back("html"); }
  shell::LogicalSize inner_size() override { return {}; }
  bool is_maximized() override { return false; }
  bool is_fullscreen() override { return false; }
  bool is_decorated() override { return true; }
  bool is_visible() override { return true; }
  bool is_focused() override { return true; }
  std::string title() override { return {}; }
  // The window shows the panel page now, whatever the caller's document was.
  std::string committed_url() override { return kPanelPage; }

 private:
  std::string label_ = "main";
};

struct Dispatch {
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  AppServices services{shell::App(nullptr), {}};
  std::vector<std::string> ran_on;  // "task" or "blocking", per call that did not run inline

  // Runs the call to its end on this thread; the answer, or none when the name is not ours.
  std::optional<Answer> call(const std::string& command, Json args = Json::object(),
                             const std::string& label = "main",
                             const std::string& document = kPanelPage) {
    shell::CommandInput input{.command = command,
                              .args = std::move(args),
                              .raw_body = false,
                              .caller = {label, label, document},
                              .window = window};
    Runners runners{[this](std::function<void()> work) {
                      ran_on.emplace_back("task");
                      work();
                    },
                    [this](std::function<void()> work) {
                      ran_on.emplace_back("blocking");
                      work();
                    }};
    std::optional<Answer> answer;
    const bool ours = dispatch_invoke(input, services, runners, [&](Answer a) { answer = a; });
    if (!ours) {
      EXPECT_FALSE(answer.has_value()) << command;
      return std::nullopt;
    }
    EXPECT_TRUE(answer.has_value()) << command << " was not answered";
    return answer;
  }
};

std::string error_of(const std::optional<Answer>& answer) {
  if (!answer) return "(not ours)";
  return *answer ? "(no error: " + (*answer)->dump() + ")" : answer->error();
}

TEST(DispatchInvoke, LeavesNamesThatAreNotExactlyItsOwn) {
  const char* names[] = {
      "",
      "TTS_STOP",
      "tts_stop ",
      " tts_stop",
      "tts_sto",
      "morvek_gate_",
      "morvek_gate",
      "morvek_signin",
      "selvra_devtools",
      "selvra_private_window",
      "selvra_set_options",
      "window.show",
      "morvek_window_ctl\n",
  };
  for (const char* name : names) {
    Dispatch d;
    EXPECT_FALSE(d.call(name).has_value()) << '"' << name << '"';
    EXPECT_TRUE(d.ran_on.empty());
    EXPECT_TRUE(d.window->ops.empty());
  }
}

TEST(DispatchInvoke, WindowCommandsRunAsTasksAndSignInChangesOnTheBlockingPool) {
  Dispatch d;
  (void)d.call("morvek_app_ready");
  EXPECT_TRUE(d.ran_on.empty()) << "inline";
  (void)d.call("morvek_window_ctl", {{"op", "maximize"}});
  (void)d.call("morvek_open_window", {{"url", "http://elsewhere.example/"}});
  (void)d.call("morvek_signin_mint", {{"access", "token"}}, "main", "https://other.example/");
  (void)d.call("morvek_signin_forget_here", Json::object(), "main", "https://other.example/");
  EXPECT_EQ(d.ran_on, (std::vector<std::string>{"task", "task", "blocking", "blocking"}));
}

TEST(WindowCtl, SizeIsOneStepInOrderWithTheClampedSize) {
  struct Case {
    Json args;
    std::string size;
  };
  const Case cases[] = {
      {{{"op", "size"}}, "size 1280x800"},
      {{{"op", "size"}, {"width", 100}, {"height", 100}}, "size 320x240"},
      {{{"op", "size"}, {"width", 100000}, {"height", 100000}}, "size 7680x4320"},
      {{{"op", "size"}, {"width", -5}, {"height", nullptr}}, "size 320x800"},
      {{{"op", "size"}, {"width", 1000.5}, {"height", 700}}, "size 1000x700"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    Dispatch d;
    auto answer = d.call("morvek_window_ctl", c.args);
    ASSERT_TRUE(answer && *answer) << error_of(answer);
    EXPECT_EQ(**answer, Json(nullptr));
    EXPECT_EQ(d.window->ops,
              (std::vector<std::string>{"windowed", "unmaximize", c.size, "center"}));
    EXPECT_EQ(d.window->step_sizes, std::vector<std::size_t>{4});
  }
}

TEST(WindowCtl, AFailedSizeIsTheAnswerAndNothingIsCentred) {
  Dispatch d;
  d.window->refuse_size = true;
  auto answer = d.call("morvek_window_ctl", {{"op", "size"}});
  EXPECT_EQ(error_of(answer), "the size is refused");
  EXPECT_EQ(d.window->ops, (std::vector<std::string>{"windowed", "unmaximize", "size 1280x800"}));
}

TEST(WindowCtl, EachOpAndItsErrors) {
  struct Case {
    Json args;
    std::vector<std::string> ops;
    std::string error;  // empty: answers null
  };
  const Case cases[] = {
      {{{"op", "close"}}, {"close"}, ""},
      {{{"op", "front"}}, {"show", "focus"}, ""},
      {{{"op", "framed"}}, {"framed"}, ""},
      {{{"op", "frameless"}}, {"frameless"}, ""},
      {{{"op", "maximize"}, {"width", 5}}, {"maximize"}, ""},
      {{{"op", "fullscreen"}}, {"fullscreen"}, ""},
      {{{"op", "Size"}}, {}, "morvek_window_ctl: unknown op"},
      {{{"op", ""}}, {}, "morvek_window_ctl: unknown op"},
      {Json::object(), {}, "command morvek_window_ctl: missing required argument `op`"},
      {{{"op", "size"}, {"width", "800"}},
       {},
       "command morvek_window_ctl: argument `width` must be a number"},
      {{{"op", "close"}, {"height", true}},
       {},
       "command morvek_window_ctl: argument `height` must be a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    Dispatch d;
    auto answer = d.call("morvek_window_ctl", c.args);
    if (c.error.empty()) {
      ASSERT_TRUE(answer && *answer) << error_of(answer);
      EXPECT_EQ(**answer, Json(nullptr));
    } else {
      EXPECT_EQ(error_of(answer), c.error);
    }
    EXPECT_EQ(d.window->ops, c.ops);
  }
}

// The own-page check judges the calling document as its call found it, whatever the window has
// gone on to show.
TEST(OwnPage, JudgedByTheCallingDocument) {
  struct Case {
    std::string command;
    std::string label;
    std::string document;
    std::string error;  // empty: passes the check
  };
  const Case cases[] = {
      {"morvek_app_ready", "main", kPanelPage, ""},
      {"morvek_app_ready", "main", "https://app.morvek.example:8443/other?x=%zz&q=5%", ""},
      {"morvek_app_ready", "main", "http://app.morvek.example/app/quorafen",
       "ready: not the application's own page"},
      {"morvek_app_ready", "main", "https://x.morvek.example/",
       "ready: not the application's own page"},
      {"morvek_app_ready", "morvek-battle-1", kPanelPage, "ready: not the application's own page"},
      {"morvek_gate_open", "main", "morvek-app://localhost/index.html",
       "gate: not the application's own page"},
      {"morvek_update_install", "main", "https://other.morvek.example/",
       "update: not the application's own page"},
      {"morvek_update_install", "private-1", kPanelPage, "update: not the application's own page"},
      {"morvek_signin_state", "main", "https://x.morvek.example/", "no"},
      {"morvek_signin_forget_here", "main", "https://x.morvek.example/", "no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " from " + c.label + " at " + c.document);
    Dispatch d;
    auto answer = d.call(c.command, Json::object(), c.label, c.document);
    if (c.error.empty()) {
      EXPECT_TRUE(answer && *answer) << error_of(answer);
    } else {
      EXPECT_EQ(error_of(answer), c.error);
      EXPECT_TRUE(d.window->ops.empty());
    }
  }
}

TEST(OwnPage, ArgumentsAreReadBeforeTheCheck) {
  Dispatch d;
  const std::string foreign = "https://x.morvek.example/";
  EXPECT_EQ(error_of(d.call("morvek_signin_mint", Json::object(), "main", foreign)),
            "command morvek_signin_mint: missing required argument `access`");
  EXPECT_EQ(error_of(d.call("morvek_signin_mint", {{"access", "t"}}, "main", foreign)), "no");
  EXPECT_EQ(error_of(d.call("morvek_update_begin", {{"filename", "a.deb"}, {"total", -1}}, "main",
                            foreign)),
            "command morvek_update_begin: argument `total` must be a non-negative integer");
  EXPECT_EQ(error_of(d.call("morvek_update_chunk", {{"data", ""}}, "main", foreign)),
            "update: not the application's own page");
}

TEST(GateOpen, ShowsTheCallingWindowInOneStep) {
  Dispatch d;
  auto answer = d.call("morvek_gate_show");
  ASSERT_TRUE(answer && *answer) << error_of(answer);
  EXPECT_EQ(d.window->ops, std::vector<std::string>{"show"});
}

}  // namespace
}  // namespace qf::app
