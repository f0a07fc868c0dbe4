/*
 * Keeps an ordered set of (window label, (event, id)) entries and turns an event into a script
 * call in the pages that listen to it. The delivery functions serialise the payload first, then
 * pass the text on, where the window's state and the set decide whether a script runs. The set
 * takes no lock here, and delivery belongs to the main thread.
 */
#include "events.hpp"

#include <algorithm>

#include "state.hpp"

namespace qf::shell::detail {

bool is_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return g_ascii_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

void EventListeners::add(const std::string& window_label, const std::string& event,
                         std::int64_t id) {
  entries_.insert({window_label, {event, id}});
}

void EventListeners::remove(const std::string& window_label, const std::string& event,
                            std::int64_t id) {
  entries_.erase({window_label, {event, id}});
}

void EventListeners::forget_window(const std::string& window_label) {
  // The empty event name with the smallest id sorts before every other entry of this window, so
  // the range starts at its first one and runs while the label matches.
  auto first = entries_.lower_bound({window_label, {std::string(), INT64_MIN}});
  auto last = first;
  while (last != entries_.end() && last->first == window_label) ++last;
  entries_.erase(first, last);
}

bool EventListeners::listens(const std::string& window_label, const std::string& event) const {
  // Finds the first entry at or after the event's smallest id: with only ("main", ("b", 4))
  // stored, asking for "a" lands on that entry and the name check rejects it.
  auto it = entries_.lower_bound({window_label, {event, INT64_MIN}});
  return it != entries_.end() && it->first == window_label && it->second.first == event;
}

namespace {

// ASCII-only JSON is a valid script expression; the event entry only hands data to the page's
// own listeners.
template <class AnyJson>
std::string script_text(const AnyJson& value) {
  // Invalid UTF-8 becomes U+FFFD instead of making dump throw.
  return value.dump(-1, ' ', true, AnyJson::error_handler_t::replace);
}

void deliver_event_text(AppState& app, WindowState& window, const std::string& event,
                        const std::string& payload_text) {
  if (window.gone.load() || window.view == nullptr) return;
  if (!app.listeners.listens(window.label, event)) return;
  // With event_function "f", event "a/b" and payload {"n":1} the script reads
  // window["f"]("a/b",{"n":1});
  std::string script = "window[" + script_text(Json(app.event_function)) + "](" +
                       script_text(Json(event)) + "," + payload_text + ");";
  webkit_web_view_evaluate_javascript(window.view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace

void deliver_event(AppState& app, WindowState& window, const std::string& event,
                   const Json& payload) {
  deliver_event_text(app, window, event, script_text(payload));
}

void deliver_event_to_all(AppState& app, const std::string& event, const Json& payload) {
  // Serialised once and shared by all windows.
  const std::string text = script_text(payload);
  for (auto& window : app.all_windows()) deliver_event_text(app, *window, event, text);
}

// An ordered_json payload reaches the page with its keys in insertion order; Json has its own
// overload.
void deliver_event_to_all(AppState& app, const std::string& event,
                          const nlohmann::ordered_json& payload) {
  const std::string text = script_text(payload);
  for (auto& window : app.all_windows()) deliver_event_text(app, *window, event, text);
}

}  // namespace qf::shell::detail
