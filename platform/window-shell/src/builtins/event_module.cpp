// The event module: pages listen to named events and emit them to every page or to one window.
#include "builtins/builtins.hpp"
#include "window_shell/args.hpp"

namespace qf::shell::detail::builtins {

namespace {

// Every event command names its event in a JSON object of arguments.
Result<std::string> event_name(const Invocation& call) {
  // Runs before the handlers look up their other arguments, which search `args` as an object
  // without testing it again. Keep event_name the first step in each of them.
  if (call.raw_body || !call.args.is_object()) {
    return std::unexpected("command " + call.command + ": arguments must be a JSON object");
  }
  auto name = args::required_string(call, "event");
  if (!name) return name;
  if (!is_event_name(*name)) return std::unexpected(call.command + ": invalid event name");
  return name;
}

Result<std::int64_t> integer_argument(const Invocation& call, std::string_view key) {
  auto it = call.args.find(std::string(key));
  if (it == call.args.end() || !it->is_number_integer()) {
    return std::unexpected("command " + call.command + ": argument `" + std::string(key) +
                           "` must be an integer");
  }
  return it->get<std::int64_t>();
}

// A missing payload is delivered as null, so a listener cannot tell it from a payload that was
// null to begin with.
Json payload_of(const Invocation& call) {
  auto it = call.args.find("payload");
  return it == call.args.end() ? Json(nullptr) : *it;
}

}  // namespace

Answer event_listen(BuiltinCall& call) {
  auto name = event_name(call.call);
  if (!name) return std::unexpected(name.error());
  auto id = integer_argument(call.call, "handler");
  if (!id) return std::unexpected(id.error());
  // The page picks the number in `handler`, and the listener is stored under the calling window's
  // label, the event name and that number. The same number goes back as the answer; event_unlisten
  // expects it as `eventId`.
  call.app.listeners.add(call.call.caller.window_label, *name, *id);
  return *id;
}

Answer event_unlisten(BuiltinCall& call) {
  auto name = event_name(call.call);
  if (!name) return std::unexpected(name.error());
  auto id = integer_argument(call.call, "eventId");
  if (!id) return std::unexpected(id.error());
  // Uses the caller's own label, so a window names only its own listeners here, and name and id
  // must be those given to event_listen.
  call.app.listeners.remove(call.call.caller.window_label, *name, *id);
  return nullptr;
}

Answer event_emit(BuiltinCall& call) {
  auto name = event_name(call.call);
  if (!name) return std::unexpected(name.error());
  deliver_event_to_all(call.app, *name, payload_of(call.call));
  return nullptr;
}

// The target is a window label, given as a text or as {label}.
Answer event_emit_to(BuiltinCall& call) {
  auto name = event_name(call.call);
  if (!name) return std::unexpected(name.error());
  const Json& arguments = call.call.args;
  auto target = arguments.find("target");
  std::string label;
  // Both `"main"` and `{"label": "main"}` select the window `main`; any other shape is an error.
  if (target != arguments.end() && target->is_string()) {
    label = target->get<std::string>();
  } else if (target != arguments.end() && target->is_object() && target->contains("label") &&
             (*target)["label"].is_string()) {
    label = (*target)["label"].get<std::string>();
  } else {
    return std::unexpected("command " + call.call.command +
                           ": argument `target` must be a window label");
  }
  // A label that matches no window is not an error: nothing is delivered and the page still gets
  // null.
  if (auto window = call.app.find_window(label)) {
    deliver_event(call.app, *window, *name, payload_of(call.call));
  }
  return nullptr;
}

}  // namespace qf::shell::detail::builtins
