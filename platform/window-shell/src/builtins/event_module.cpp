// The event module: pages listen to named events and emit them to every page or to one window.
#include "builtins/builtins.hpp"
#include "window_shell/args.hpp"

namespace qf::shell::detail::builtins {

namespace {

Result<std::string> event_name(const Invocation& call) {
  auto name = args::required_string(call, "event");
  if (!name) return name;
  if (!is_event_name(*name)) {
    return std::unexpected(call.command + ": invalid event name");
  }
  return name;
}

Result<std::int64_t> integer_argument(const Invocation& call, std::string_view key) {
  auto it = call.args.is_object() ? call.args.find(std::string(key)) : call.args.end();
  if (it == call.args.end() || !it->is_number_integer()) {
    return std::unexpected("command " + call.command + ": argument `" + std::string(key) +
                           "` must be an integer");
  }
  return it->get<std::int64_t>();
}

Json payload_of(const Invocation& call) {
  auto it = call.args.find("payload");
  return it == call.args.end() ? Json(nullptr) : *it;
}

}  // namespace

void run_event(AppState& app, Invocation& call, std::string_view command) {
  if (call.raw_body || !call.args.is_object()) {
    return call.responder.reject("command " + call.command + ": arguments must be a JSON object");
  }
  auto name = event_name(call);
  if (!name) return call.responder.reject(name.error());

  if (command == "listen" || command == "unlisten") {
    auto id = integer_argument(call, command == "listen" ? "handler" : "eventId");
    if (!id) return call.responder.reject(id.error());
    if (command == "listen") {
      app.listeners.add(call.window.label(), *name, *id);
      return call.responder.resolve(*id);
    }
    app.listeners.remove(call.window.label(), *name, *id);
    return call.responder.resolve(nullptr);
  }
  if (command == "emit") {
    deliver_event_to_all(app, *name, payload_of(call));
    return call.responder.resolve(nullptr);
  }
  // emit_to: the target is a window label, given as a text or as {label}.
  auto target = call.args.find("target");
  std::string label;
  if (target != call.args.end() && target->is_string()) {
    label = target->get<std::string>();
  } else if (target != call.args.end() && target->is_object() && target->contains("label") &&
             (*target)["label"].is_string()) {
    label = (*target)["label"].get<std::string>();
  } else {
    return call.responder.reject("command " + call.command +
                                 ": argument `target` must be a window label");
  }
  if (auto window = app.find_window(label)) deliver_event(app, *window, *name, payload_of(call));
  call.responder.resolve(nullptr);
}

}  // namespace qf::shell::detail::builtins
