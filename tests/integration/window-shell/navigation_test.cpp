// Navigation: the committed URL, failed loads, clearing website data and the asset scheme.
#include <gtest/gtest.h>

#include <future>

#include "harness.hpp"

namespace qf::shell::testing {
namespace {

// Runs one window on page; body drives it from its own thread.
void run_window(Harness& h, const std::string& page, const std::function<void(App&, Window&)>& body,
                const std::function<void(Window&)>& on_main = {}) {
  // An ASSERT that fails in body returns from body alone, so a.exit(0) still follows and the shell
  // ends with 0; the failure itself is recorded by the test framework.
  Shell shell(h.config());
  shell.set_command_handler(h.handler());
  Driver driver;
  shell.set_setup([&](App& app) -> Result<void> {
    auto window = app.create_window(describe("main", page));
    if (!window) return std::unexpected(window.error());
    // Runs within setup, before the driver thread exists, so a handler installed here is in place
    // before body can navigate.
    if (on_main) on_main(*window);
    driver.start(app, [&, window = *window](App& a) mutable {
      body(a, window);
      a.exit(0);
    });
    return {};
  });
  EXPECT_EQ(shell.run(), 0);
}

TEST(Navigation, CurrentUrlIsTheCommittedOne) {
  Harness h;
  StallingServer server;
  const std::string remote = "http://127.0.0.1:" + std::to_string(server.port()) + "/remote";
  run_window(h, "history.html", [&](App& app, Window& w) {
    ASSERT_EQ(h.next_report("history"), Json("morvek-app://localhost/history.html"));
    EXPECT_EQ(w.current_url(), Result<std::string>("morvek-app://localhost/history.html"));

    // A change of address within the document counts.
    ASSERT_TRUE(app.emit("push", nullptr).has_value());
    // The page answers the event with its new address, so the change has happened by the time
    // current_url is read.
    ASSERT_EQ(h.next_report("pushed"), Json("morvek-app://localhost/virtual?q=1"));
    EXPECT_EQ(w.current_url().value_or("(none)"), "morvek-app://localhost/virtual?q=1");

    // A navigation under way is not yet the current URL.
    ASSERT_TRUE(w.navigate(remote).has_value());
    // The server now has the request and holds its answer, so the navigation has begun but cannot
    // commit. Without this wait the next check could pass merely because nothing had started.
    ASSERT_TRUE(server.wait_for_request());
    EXPECT_EQ(w.current_url(), Result<std::string>("morvek-app://localhost/virtual?q=1"));
    server.answer(
        "<!doctype html><script>window.__MORVEK_SHELL__.invoke('report',"
        "{name:'remote',value:location.href})</script>");
    ASSERT_EQ(h.next_report("remote"), Json(remote));
    EXPECT_EQ(w.current_url(), Result<std::string>(remote));
    // The local pages used the same command earlier, so the remote address can appear here only if
    // the record holds the latest call.
    auto origin = h.permissions->origin_of("report");
    ASSERT_TRUE(origin.has_value());
    EXPECT_FALSE(origin->local);
    EXPECT_EQ(origin->url, remote);

    EXPECT_FALSE(w.navigate("no url at all").has_value());
  });
}

TEST(Navigation, FailedLoadReachesTheHandlerWithItsStatus) {
  Harness h;
  std::promise<LoadFailure> failure;
  // Nothing listens on a closed port, so the connection fails at once. The address ends in a slash
  // because the failing URL is compared with it as exact text.
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
  run_window(
      h, "storage.html",
      [&](App&, Window& w) {
        ASSERT_TRUE(h.next_report("storage").has_value());
        ASSERT_TRUE(w.navigate(refused).has_value());
        auto future = failure.get_future();
        // The wait has a limit, so a handler that is never called fails the test instead of
        // hanging it.
        ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        LoadFailure got = future.get();
        EXPECT_EQ(got.web_error_status, 12);
        EXPECT_EQ(got.failing_url, refused);
        // The handler's own page replaces the engine's and may call commands.
        EXPECT_EQ(h.next_report("own-page"), Json("shown"));
      },
      [&](Window& w) {
        // A promise takes a value once and a second set_value throws, so this handler relies on a
        // single failed load per run.
        w.on_load_failed([&failure](const LoadFailure& f, WindowControl& window) {
          window.load_html(
              "<script>window.__MORVEK_SHELL__.invoke('report',"
              "{name:'own-page',value:'shown'})</script>");
          failure.set_value(f);
          return true;
        });
      });
}

TEST(Navigation, ClearingBrowsingDataRemovesStoredData) {
  Harness h;
  run_window(h, "storage.html", [&](App&, Window& w) {
    // The three reports trace the stored value: null on the first load, "v" on the second, and
    // null again after the clearing.
    ASSERT_EQ(h.next_report("storage"), Json(nullptr));
    ASSERT_TRUE(w.navigate("morvek-app://localhost/storage.html").has_value());
    ASSERT_EQ(h.next_report("storage"), Json("v")) << "the page's data is kept between loads";
    // The reload is the step that follows the clearing.
    std::promise<Answer> reloaded;
    // The first callback is the step after the clearing, and the second receives that step's
    // answer. A navigation error is passed on as the answer, so it shows up in the ASSERT below.
    w.post_after_clearing_data(
        [](WindowControl& window) -> Answer {
          auto navigated = window.navigate("morvek-app://localhost/storage.html");
          if (!navigated) return std::unexpected(navigated.error());
          return nullptr;
        },
        [&reloaded](Answer answer) { reloaded.set_value(std::move(answer)); });
    // Blocking is possible here because this is the driver's thread and the main loop goes on. It
    // also keeps the promise, captured by reference, alive until the callback has set it.
    auto answer = reloaded.get_future().get();
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(h.next_report("storage"), Json(nullptr));
  });
}

// A command on the main thread that clears website data goes on in the clearing's completion,
// never in a nested loop; a page call that arrives meanwhile is answered as usual, before the
// clearing one.
TEST(Navigation, PageCallsAreAnsweredWhileClearingOnTheMainThread) {
  Harness h;
  Shell shell(h.config());
  bool clearing = false;  // main thread only
  int answered_meanwhile = 0;
  // Returning true means the command is taken, even if its answer comes later; false leaves it to
  // the harness's own commands, such as report.
  shell.set_command_handler(h.handler([&](Invocation& call) {
    if (call.command == "clear") {
      clearing = true;
      // The responder is copied into the completion because the answer is given after this handler
      // has returned.
      call.window->post_after_clearing_data(
          [&clearing](WindowControl&) -> Answer {
            // Reset before the clear call is answered, so a note that came after the clearing
            // would not be counted.
            clearing = false;
            return true;
          },
          [responder = call.responder](Answer answer) mutable {
            responder.answer(std::move(answer));
          });
      return true;
    }
    if (call.command == "note") {
      if (clearing) ++answered_meanwhile;
      call.responder.resolve(call.args);
      return true;
    }
    return false;
  }));
  Json got;
  Driver driver;
  shell.set_setup([&](App& app) -> Result<void> {
    auto window = app.create_window(describe("main", "storage.html"));
    if (!window) return std::unexpected(window.error());
    // Here the body calls exit itself, so a failed ASSERT skips it and run() returns 99 instead of
    // 0.
    driver.start(app, [&, w = *window](App& a) mutable {
      ASSERT_EQ(h.next_report("storage"), Json(nullptr));
      // Both calls are made without waiting for each other, clear first; the page notes the order
      // in which they settle.
      ASSERT_TRUE(w.load_html(R"(<script>
        const S = window.__MORVEK_SHELL__, order = [];
        const noted = (name) => (value) => { order.push(name); return value; };
        Promise.all([S.invoke('clear').then(noted('clear')),
                     S.invoke('note', { n: 1 }).then(noted('note'))])
          .then(([cleared, note]) => S.invoke('report',
            { name: 'reentry', value: { cleared: cleared, note: note, order: order } }));
      </script>)")
                      .has_value());
      got = h.next_report("reentry").value_or(Json());
      a.exit(0);
    });
    return {};
  });
  EXPECT_EQ(shell.run(), 0);
  // The note was sent second but settles first, which could not happen if the clearing held up the
  // main thread until it was done.
  EXPECT_EQ(got, (Json{{"cleared", true}, {"note", {{"n", 1}}}, {"order", {"note", "clear"}}}));
  EXPECT_EQ(answered_meanwhile, 1);
}

TEST(Navigation, AssetSchemeServesDecompressedAssetsAndRefusesUnknownPaths) {
  Harness h;
  Json got;
  run_window(h, "scheme.html",
             [&](App&, Window&) { got = h.next_report("scheme").value_or(Json()); });
  ASSERT_TRUE(got.is_object());
  // The full text is 36 characters, 600 of repeated "abc" and a line feed, 637 in all, so
  // compressed or truncated data cannot match it.
  std::string expected_text = "Embedded text, served decompressed: ";
  for (int i = 0; i < 200; ++i) expected_text += "abc";
  expected_text += "\n";
  EXPECT_EQ(got["data"]["status"], 200);
  EXPECT_EQ(got["data"]["type"], "text/plain; charset=utf-8");
  EXPECT_EQ(got["data"]["text"], expected_text);
  EXPECT_EQ(got["none"]["status"], 404);
  EXPECT_EQ(got["none"]["text"], "not found");
  EXPECT_EQ(got["origin"], "morvek-app://localhost");
}

}  // namespace
}  // namespace qf::shell::testing
