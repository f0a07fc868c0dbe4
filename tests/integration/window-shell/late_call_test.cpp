// A page call that reaches the shell only after the next document has committed: its own
// document's origin is not the committed one, so it is refused before any permission check and
// never judged by the new document's URL.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string_view>
#include <utility>
#include <vector>

#include "harness.hpp"
#include "state.hpp"

namespace qf::shell::testing {
namespace {

constexpr std::string_view kLatePrefix = "call-from-";
constexpr const char* kSignal = "script-message-with-reply-received::morvekShellInvoke";

// Records which command was judged by which URL; refuses every call from a remote page.
class JudgedUrls : public PermissionCheck {
 public:
  bool allowed(std::string_view command, std::string_view, std::string_view,
               const CallOrigin& origin) const override {
    std::lock_guard lock(mutex_);
    judged_.emplace_back(command, origin.url);
    return origin.local;
  }
  std::vector<std::pair<std::string, std::string>> judged() const {
    std::lock_guard lock(mutex_);
    return judged_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::pair<std::string, std::string>> judged_;
};

// Keeps the page calls whose command starts with "call-from-" from the shell until released, as
// if their messages reached it late; every other call goes straight through. Main thread only,
// except held().
class LateCalls {
 public:
  explicit LateCalls(WebKitUserContentManager* content)
      : content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))) {
    GQuark detail = 0;
    guint signal = 0;
    g_signal_parse_name(kSignal, G_OBJECT_TYPE(content_), &signal, &detail, FALSE);
    shell_handler_ = g_signal_handler_find(
        content_, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DETAIL), signal,
        detail, nullptr, nullptr, nullptr);
    g_signal_handler_block(content_, shell_handler_);
    own_handler_ = g_signal_connect(content_, kSignal, G_CALLBACK(&LateCalls::on_message), this);
  }
  ~LateCalls() {
    release();
    g_object_unref(content_);
  }
  LateCalls(const LateCalls&) = delete;
  LateCalls& operator=(const LateCalls&) = delete;

  std::size_t held() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }

  // Hands the held calls to the shell now; from here on every call goes to it directly.
  void release() {
    if (own_handler_ == 0) return;
    g_signal_handler_disconnect(content_, std::exchange(own_handler_, 0));
    g_signal_handler_unblock(content_, shell_handler_);
    std::vector<std::pair<JSCValue*, WebKitScriptMessageReply*>> held;
    {
      std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (auto [value, reply] : held) {
      gboolean handled = FALSE;
      g_signal_emit_by_name(content_, kSignal, value, reply, &handled);
      EXPECT_TRUE(handled);
      webkit_script_message_reply_unref(reply);
      g_object_unref(value);
    }
  }

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<LateCalls*>(data);
    // The command ends the call's head text, after the line feed that ends the address.
    JSCValue* head = jsc_value_object_get_property(value, "h");
    char* text = jsc_value_to_string(head);
    const std::string_view all(text);
    const auto line_end = all.find('\n');
    const bool late =
        line_end != std::string_view::npos && all.substr(line_end + 1).starts_with(kLatePrefix);
    g_free(text);
    g_object_unref(head);
    if (late) {
      std::lock_guard lock(self->mutex_);
      self->held_.emplace_back(JSC_VALUE(g_object_ref(value)),
                               webkit_script_message_reply_ref(reply));
      return TRUE;
    }
    gboolean handled = FALSE;
    g_signal_handler_unblock(self->content_, self->shell_handler_);
    g_signal_emit_by_name(self->content_, kSignal, value, reply, &handled);
    g_signal_handler_block(self->content_, self->shell_handler_);
    return handled;
  }

  WebKitUserContentManager* content_;
  gulong shell_handler_ = 0;
  gulong own_handler_ = 0;
  std::mutex mutex_;
  std::vector<std::pair<JSCValue*, WebKitScriptMessageReply*>> held_;
};

struct LateCase {
  const char* name;
  bool starts_remote;  // the late caller is the remote page, refused where it is
};

void PrintTo(const LateCase& c, std::ostream* out) {
  *out << c.name;
}

class LateCall : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateCall, IsRefusedAndNeverJudgedByTheNextDocument) {
  const bool starts_remote = GetParam().starts_remote;
  Harness h;
  auto judged = std::make_shared<JudgedUrls>();
  ShellConfig config = h.config();
  config.permissions = judged;
  StderrCapture errors;
  StallingServer server;
  const std::string remote = "http://127.0.0.1:" + std::to_string(server.port()) + "/remote";
  const std::string local = "morvek-app://localhost/leave.html";

  Shell shell(std::move(config));
  std::vector<std::string> handled;  // main thread
  shell.set_command_handler(h.handler([&](Invocation& call) {
    handled.push_back(call.command);
    return false;
  }));
  std::unique_ptr<LateCalls> late;
  Driver driver;
  shell.set_setup([&](App& app) -> Result<void> {
    WindowDescription description = describe("main", "leave.html");
    if (starts_remote) description.address = ExternalUrl{remote};
    auto window = app.create_window(description);
    if (!window) return std::unexpected(window.error());
    late = std::make_unique<LateCalls>(state_of(*window)->content);
    driver.start(app, [&, w = *window](App& a) mutable {
      const std::string next = starts_remote ? local : remote;
      if (starts_remote) {
        ASSERT_TRUE(server.wait_for_request());
        server.answer(
            "<!doctype html><script>"
            "window.__MORVEK_SHELL__.invoke('call-from-' + location.origin)</script>");
        ASSERT_TRUE(Harness::eventually([&] { return late->held() == 1; }));
        ASSERT_TRUE(w.navigate(local).has_value());
        ASSERT_EQ(h.next_report("leave"), Json(local));
      } else {
        ASSERT_EQ(h.next_report("leave"), Json(local));
        ASSERT_TRUE(a.emit("leave", remote).has_value());
        ASSERT_TRUE(server.wait_for_request());
        ASSERT_TRUE(Harness::eventually([&] { return late->held() == 1; }));
        server.answer("<!doctype html><p>elsewhere</p>");
      }
      ASSERT_TRUE(Harness::eventually([&] { return w.current_url().value_or("") == next; }));
      // The call of the document that is gone reaches the shell only now.
      auto released = w.apply([&](WindowControl&) -> Result<void> {
        late->release();
        return {};
      });
      ASSERT_TRUE(released.has_value());
      a.exit(0);
    });
    return {};
  });
  EXPECT_EQ(shell.run(), 0);

  for (const auto& [command, url] : judged->judged()) {
    EXPECT_FALSE(command.starts_with(kLatePrefix)) << command << " judged by " << url;
  }
  for (const auto& command : handled) EXPECT_FALSE(command.starts_with(kLatePrefix)) << command;
  EXPECT_NE(
      errors.text().find("refused a page call from a document no longer shown (window `main`)"),
      std::string::npos)
      << errors.text();
}

std::string case_name(const ::testing::TestParamInfo<LateCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Navigation, LateCall,
                         ::testing::Values(LateCase{"AllowedPageThatLeaves", false},
                                           LateCase{"RefusedPageWhileAnAllowedOneCommits", true}),
                         case_name);

}  // namespace
}  // namespace qf::shell::testing
