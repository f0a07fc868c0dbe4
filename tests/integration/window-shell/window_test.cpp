// Window operations seen through the property reads, with a window manager on the display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness.hpp"
#include "native_window.hpp"
#include "state.hpp"

namespace qf::shell::testing {
namespace {

// A failed read counts as not yet, so eventually() goes on polling instead of dereferencing an
// error.
bool size_is(Window& window, double width, double height) {
  auto size = window.inner_size();
  return size && size->width == width && size->height == height;
}

// How far the window's frame is from the middle of its monitor's work area, in pixels.
Result<int> off_centre(Window& window) {
  int off = 0;
  auto read = window.apply([&off](WindowControl& control) -> Result<void> {
    // The cast to a reference throws if the control is not the native window; it never yields
    // null.
    auto& native = dynamic_cast<detail::NativeWindow&>(control);
    GdkRectangle area{};
    gdk_monitor_get_workarea(native.monitor(), &area);
    const auto frame = native.outer_frame();
    // With a work area from 0 to 1920 and a frame 700 wide, the middle position is 610, so a frame
    // at 612 is off by 2.
    const int dx = frame.x - (area.x + (area.width - frame.width) / 2);
    const int dy = frame.y - (area.y + (area.height - frame.height) / 2);
    // The worse axis decides, so a window centred only sideways does not pass.
    off = std::max(std::abs(dx), std::abs(dy));
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return off;
}

bool centred(Window& window) {
  auto off = off_centre(window);
  // Allows a few pixels, as placement need not be exact; a failed read counts as not centred.
  return off && *off <= 4;
}

template <class T>
bool holds(Result<T> result, T expected) {
  return result && *result == expected;
}

TEST(Window, OperationsChangeWhatThePropertyReadsSay) {
  Harness h;
  Shell shell(h.config());
  shell.set_command_handler(h.handler());
  Driver driver;
  shell.set_setup([&](App& app) -> Result<void> {
    auto made = app.create_window([] {
      auto d = describe("ops", "storage.html", "Ops");
      d.width = 640;
      d.height = 480;
      d.min_width = 400;
      d.min_height = 300;
      return d;
    }());
    if (!made) return std::unexpected(made.error());
    // A label belongs to one window at a time, so the second creation must fail and leave the
    // first window usable for the rest of the test.
    auto again = app.create_window(describe("ops", "storage.html"));
    EXPECT_FALSE(again.has_value());
    if (!again) {
      EXPECT_EQ(again.error(), "a window labelled `ops` already exists");
    }

    driver.start(app, [&](App& a) {
      // Looked up by label because the handle made in setup is a local that is gone once setup
      // returns.
      Window w = *a.window("ops");
      EXPECT_TRUE(Harness::eventually([&] { return size_is(w, 640, 480); }));
      EXPECT_TRUE(holds(w.title(), std::string("Ops")));
      EXPECT_TRUE(holds(w.is_visible(), true));

      ASSERT_TRUE(w.set_size({700, 500}).has_value());
      EXPECT_TRUE(Harness::eventually([&] { return size_is(w, 700, 500); }));
      EXPECT_TRUE(w.center().has_value());
      // The distance goes into the failure message; -1 there means that it could not be read.
      EXPECT_TRUE(Harness::eventually([&] { return centred(w); })) << off_centre(w).value_or(-1);
      // Below the minimum inner size the window stays at the minimum, and is centred at that.
      ASSERT_TRUE(w.set_size({100, 100}).has_value());
      EXPECT_TRUE(w.center().has_value());
      // The request for 100 x 100 ends at the minimum of 400 x 300 set at creation, whereas a
      // width of 0 is refused outright.
      EXPECT_TRUE(Harness::eventually([&] { return size_is(w, 400, 300); }));
      EXPECT_TRUE(Harness::eventually([&] { return centred(w); })) << off_centre(w).value_or(-1);
      EXPECT_FALSE(w.set_size({0, 100}).has_value());

      ASSERT_TRUE(w.maximize().has_value());
      // The window manager carries out state changes in its own time, so they are polled;
      // decorations, title and visibility are expected to read back at once.
      EXPECT_TRUE(Harness::eventually([&] { return holds(w.is_maximized(), true); }));
      ASSERT_TRUE(w.unmaximize().has_value());
      EXPECT_TRUE(Harness::eventually([&] { return holds(w.is_maximized(), false); }));

      ASSERT_TRUE(w.set_fullscreen(true).has_value());
      EXPECT_TRUE(Harness::eventually([&] { return holds(w.is_fullscreen(), true); }));
      ASSERT_TRUE(w.set_fullscreen(false).has_value());
      EXPECT_TRUE(Harness::eventually([&] { return holds(w.is_fullscreen(), false); }));

      ASSERT_TRUE(w.set_decorations(false).has_value());
      EXPECT_TRUE(holds(w.is_decorated(), false));
      ASSERT_TRUE(w.set_decorations(true).has_value());
      EXPECT_TRUE(holds(w.is_decorated(), true));

      ASSERT_TRUE(w.set_title("Neu").has_value());
      EXPECT_TRUE(holds(w.title(), std::string("Neu")));

      ASSERT_TRUE(w.hide().has_value());
      EXPECT_TRUE(holds(w.is_visible(), false));
      ASSERT_TRUE(w.show().has_value());
      EXPECT_TRUE(holds(w.is_visible(), true));
      ASSERT_TRUE(w.set_focus().has_value());
      EXPECT_TRUE(Harness::eventually([&] { return holds(w.is_focused(), true); }));

      // A window that opens maximised keeps its inner size as the restored size.
      auto big = a.create_window([] {
        auto d = describe("big", "storage.html");
        d.width = 720;
        d.height = 520;
        d.maximized = true;
        return d;
      }());
      ASSERT_TRUE(big.has_value()) << big.error();
      EXPECT_TRUE(Harness::eventually([&] { return holds(big->is_maximized(), true); }));
      // Only leaving the maximised state shows whether 720 x 520 was kept, as the window has not
      // had that size on screen before.
      ASSERT_TRUE(big->unmaximize().has_value());
      EXPECT_TRUE(Harness::eventually([&] { return size_is(*big, 720, 520); }));

      ASSERT_TRUE(big->close().has_value());
      // Closing finishes later than the call returns, so the test waits until the label is gone.
      EXPECT_TRUE(Harness::eventually([&] { return !a.window("big").has_value(); }));
      // The handle outlives its window: a call on it returns an error that names the label.
      auto after = big->title();
      ASSERT_FALSE(after.has_value());
      EXPECT_EQ(after.error(), "window `big` no longer exists");
      a.exit(0);
    });
    return {};
  });
  EXPECT_EQ(shell.run(), 0);
}

}  // namespace
}  // namespace qf::shell::testing
