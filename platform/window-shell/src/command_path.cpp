#include "command_path.hpp"

#include "builtins/builtins.hpp"
#include "invoke_key.hpp"
#include "js_value_json.hpp"
#include "origin.hpp"
#include "owned.hpp"

namespace qf::shell::detail {

namespace {

// Dropped calls stay unanswered, but a page that keeps posting cannot make the shell hold
// replies without bound: past this many the oldest is released (WebKit then settles it with
// undefined).
constexpr std::size_t kMaxHeldReplies = 64;

// What the head text of a call says: the page API writes the key, the kind of arguments ('a'
// arguments, 'r' raw bytes, '-' none), the document's address, a line feed and the command.
struct CallHead {
  bool keyed = false;
  char kind = '-';
  std::string document_url;
  std::string command;
};

CallHead read_head(JSCValue* message, const std::string& key) {
  CallHead head;
  if (!jsc_value_is_object(message)) return head;
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, "h"));
  if (!value || !jsc_value_is_string(value.get())) return head;
  GBytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
  gsize size = 0;
  const auto* data =
      bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
  const std::string_view text = data != nullptr ? std::string_view(data, size) : std::string_view();
  if (text.size() <= key.size() || !same_secret(text.substr(0, key.size()), key)) return head;
  head.keyed = true;
  head.kind = text[key.size()];
  const std::string_view rest = text.substr(key.size() + 1);
  const auto line_end = rest.find('\n');
  head.document_url = rest.substr(0, line_end);
  if (line_end != std::string_view::npos) head.command = rest.substr(line_end + 1);
  return head;
}

// The arguments as JSON, read from the posted value itself (or from its JSON text where only that
// reads faithfully); raw bytes become a binary value.
void read_arguments(JSCValue* message, char kind, Json& args, bool& raw_body) {
  if (kind == 'r') {
    GObjectPtr<JSCValue> raw(jsc_value_object_get_property(message, "r"));
    GCharPtr json(raw && jsc_value_is_array(raw.get()) ? jsc_value_to_json(raw.get(), 0) : nullptr);
    Json list = json ? Json::parse(json.get(), nullptr, false) : Json();
    std::vector<std::uint8_t> bytes;
    if (list.is_array()) {
      for (const auto& item : list) {
        bytes.push_back(item.is_number_unsigned() ? static_cast<std::uint8_t>(item.get<unsigned>())
                                                  : std::uint8_t{0});
      }
    }
    raw_body = true;
    args = Json::binary(std::move(bytes));
    return;
  }
  if (kind != 'a') {
    args = Json::object();
    return;
  }
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, "a"));
  if (!value || jsc_value_is_undefined(value.get()) || jsc_value_is_null(value.get())) {
    args = Json::object();
    return;
  }
  args = json_of_page_value(value.get());
}

// The answer is built in the context WebKit gave the received message, so the UI process needs
// no JavaScript engine of its own.
void send_reply(JSCContext* context, WebKitScriptMessageReply* reply, const Answer& answer) {
  Json body = answer ? Json{{"ok", true}, {"value", *answer}}
                     : Json{{"ok", false}, {"error", answer.error()}};
  std::string text = body.dump(-1, ' ', true, Json::error_handler_t::replace);
  GObjectPtr<JSCValue> value(jsc_value_new_from_json(context, text.c_str()));
  if (value) webkit_script_message_reply_return_value(reply, value.get());
}

// Whether the document that sent the call is the one the window shows: a document that has made
// way for one of another origin may still have a call on its way, and the committed URL says
// nothing about such a caller.
bool from_shown_document(const WindowState& window, const std::string& document_url) {
  if (!window.committed) return false;
  if (document_url == window.committed->href()) return true;
  const auto sender = url::parse(document_url);
  return sender && same_origin(*sender, *window.committed);
}

gboolean on_page_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                      gpointer data) {
  auto window = static_cast<std::weak_ptr<WindowState>*>(data)->lock();
  if (!window || window->gone.load()) return TRUE;
  auto app = window->app.lock();
  if (!app) return TRUE;
  try {
    CallHead head = read_head(message, app->invoke_key);
    if (!head.keyed) {
      // One line per document: a frame that keeps posting cannot flood standard error.
      if (window->keyless_calls++ == 0) {
        app->log("dropped a page call without the invoke key (window `" + window->label + "`)");
      }
      window->held_replies.push_back(ref_reply(reply));
      if (window->held_replies.size() > kMaxHeldReplies) window->held_replies.pop_front();
      return TRUE;
    }

    auto responder = std::make_shared<ResponderState>();
    responder->command = std::move(head.command);
    responder->main = app->main;
    std::weak_ptr<AppState> weak_app = app;
    // Both handles are released where the answer is given, on the main thread.
    auto held = std::make_shared<ReplyPtr>(ref_reply(reply));
    auto context =
        std::make_shared<GObjectPtr<JSCContext>>(ref_object(jsc_value_get_context(message)));
    responder->deliver = [weak_app, held, context](Answer answer) {
      if (weak_app.lock()) send_reply(context->get(), held->get(), answer);
      held->reset();
      context->reset();
    };

    if (!from_shown_document(*window, head.document_url)) {
      app->log("refused a page call from a document no longer shown (window `" + window->label +
               "`)");
      Responder(responder).reject("command " + responder->command + " not allowed");
      return TRUE;
    }

    Invocation call{
        CommandInput{.command = responder->command,
                     .args = Json::object(),
                     .raw_body = false,
                     .caller = Caller{window->label, window->label, window->committed_url()},
                     .window = std::make_shared<Window>(window)},
        App(app), Responder(responder)};
    read_arguments(message, head.kind, call.args, call.raw_body);
    route_call(*app, window, call);
  } catch (const std::exception& e) {
    app->log(std::string("a page call failed: ") + e.what());
  }
  return TRUE;
}

}  // namespace

void route_call(AppState& app, const std::shared_ptr<WindowState>& window, Invocation& call) {
  const CallOrigin origin{
      window->committed && is_local_origin(*window->committed, app.config.names.asset_scheme),
      call.caller.document_url};
  const auto& permissions = app.config.permissions;
  if (!permissions || !permissions->allowed(call.command, call.caller.window_label,
                                            call.caller.webview_label, origin)) {
    call.responder.reject("command " + call.command + " not allowed");
    return;
  }
  try {
    if (builtins::is_builtin(call.command)) {
      call.responder.answer(builtins::run(app, window, call));
      return;
    }
    if (!app.handler || !app.handler(call)) {
      call.responder.reject("command " + call.command + " not found");
    }
  } catch (const std::exception& e) {
    call.responder.reject("command " + call.command + " failed: " + e.what());
  }
}

void connect_command_path(const std::shared_ptr<WindowState>& window, const std::string& handler) {
  webkit_user_content_manager_register_script_message_handler_with_reply(window->content,
                                                                         handler.c_str(), nullptr);
  std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect_data(
      window->content, signal.c_str(), G_CALLBACK(on_page_call),
      new std::weak_ptr<WindowState>(window),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<WindowState>*>(data); },
      G_CONNECT_DEFAULT);
}

void end_document_calls(WindowState& window) {
  window.held_replies.clear();
  const std::size_t more = std::exchange(window.keyless_calls, 0);
  if (more > 1) {
    if (auto app = window.app.lock()) {
      app->log("dropped " + std::to_string(more - 1) +
               " more page calls without the invoke key from a document that is gone (window `" +
               window.label + "`)");
    }
  }
}

}  // namespace qf::shell::detail
