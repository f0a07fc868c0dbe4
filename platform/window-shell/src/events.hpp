#pragma once
// Named events: which web views listen to which event, and delivery into their pages.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

struct AppState;
struct WindowState;

// Event names: letters, digits and "-/:_", as in "morvek://update-progress".
bool is_event_name(std::string_view name);

class EventListeners {
 public:
  void add(const std::string& window_label, const std::string& event, std::int64_t id);
  void remove(const std::string& window_label, const std::string& event, std::int64_t id);
  // A new document, or a window that is gone: its page's listeners are gone with it.
  void forget_window(const std::string& window_label);
  [[nodiscard]] bool listens(const std::string& window_label, const std::string& event) const;

 private:
  std::set<std::pair<std::string, std::pair<std::string, std::int64_t>>> entries_;
};

// Delivers the event into the page of one window when that page listens to it (main thread).
void deliver_event(AppState& app, WindowState& window, const std::string& event,
                   const Json& payload);
// Delivers to every window (main thread).
void deliver_event_to_all(AppState& app, const std::string& event, const Json& payload);
void deliver_event_to_all(AppState& app, const std::string& event,
                          const nlohmann::ordered_json& payload);

}  // namespace qf::shell::detail
