#include "signin/watcher.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

#include "shared_signin/signin_dir.hpp"
#include "shared_signin/switch_words.hpp"
#include "url/url.hpp"

namespace qf::signin {
namespace {

namespace ms = morvek::signin;

constexpr auto kWatchInterval = std::chrono::seconds(1) + std::chrono::nanoseconds(500'000'000);

// What the watcher thread and the focus hook each hold.
struct SignoutWatch {
  shell::Window main_window;
  std::string start_url;
};

// Reacts once to a sign-out marker newer than the last one seen; answers whether the main
// window's web view can still be reached. Waits for nothing: the clearing and the reload are one
// step of the main window, on the main thread.
bool check_signed_out_elsewhere(shell::Window& main_window, const std::string& start_url) {
  const std::int64_t marker = ms::read_signed_out_at(ms::shared_signin_dir());
  std::int64_t seen = last_seen_signed_out_at().load();
  // Of two callers that see the same new value, only the one whose swap succeeds reacts.
  if (marker > seen && last_seen_signed_out_at().compare_exchange_strong(seen, marker)) {
    ms::signin_log(
        "signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    // A failure to clear is ignored; the reload still happens.
    const auto parsed = url::parse(start_url);
    main_window.post_after_clearing_data(
        [address = parsed ? parsed->href() : std::string()](shell::WindowControl& window) {
          if (!address.empty()) (void)window.navigate(address);
          return shell::Answer(nullptr);
        },
        nullptr);
  }
  return main_window.alive();
}

// Ends once the main window is gone (a check answers false); nothing else stops it.
void signin_watch_loop(SignoutWatch watch) {
  do {
    std::this_thread::sleep_for(kWatchInterval);
  } while (check_signed_out_elsewhere(watch.main_window, watch.start_url));
}

void on_main_window_event(SignoutWatch& watch, shell::WindowEvent event) {
  if (event == shell::WindowEvent::kFocused) {
    (void)check_signed_out_elsewhere(watch.main_window, watch.start_url);
  }
}

}  // namespace

std::atomic<std::int64_t>& last_seen_signed_out_at() {
  static std::atomic<std::int64_t> cell{0};
  return cell;
}

void install_signout_watch(shell::Window main_window, const std::string& start_url) {
  main_window.on_event(
      [watch = SignoutWatch{main_window, start_url}](shell::WindowEvent event) mutable {
        on_main_window_event(watch, event);
      });
  try {
    std::thread(signin_watch_loop, SignoutWatch{std::move(main_window), start_url}).detach();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cannot start the sign-out watcher: %s\n", error.what());
    std::abort();
  }
}

}  // namespace qf::signin
