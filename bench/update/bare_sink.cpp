// The least a WebKitGTK program needs to take a page's Base64 chunks to disk: one window, one
// script message handler with reply, the shell's own decoder and append. The self-update
// throughput benchmark sets the shell's morvek_update_chunk against it.
//
//   bench_update_bare_sink URL FILE
//
// The page posts each chunk's Base64 text to window.webkit.messageHandlers.sink; the reply is null
// or the error text. FILE is emptied at start.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "main/update_decoder.hpp"
#include "main/update_files.hpp"

namespace {

struct Sink {
  std::string file;
};

void on_chunk(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
              gpointer data) {
  const auto* sink = static_cast<const Sink*>(data);
  char* text = jsc_value_to_string(value);
  auto chunk = qf::app::decode_chunk(text);
  g_free(text);
  std::string error;
  if (!chunk) {
    error = std::string(chunk.error());
  } else if (auto appended = qf::app::append_to_file(sink->file, chunk->view()); !appended) {
    error = appended.error();
  }
  if (error.empty()) {
    JSCValue* null_value = jsc_value_new_null(jsc_value_get_context(value));
    webkit_script_message_reply_return_value(reply, null_value);
    g_object_unref(null_value);
  } else {
    webkit_script_message_reply_return_error_message(reply, error.c_str());
  }
}

void on_destroy(GtkWidget*, gpointer) {
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s URL FILE\n", argv[0]);
    return 64;
  }
  Sink sink{argv[2]};
  if (auto created = qf::app::create_empty_file(sink.file); !created) {
    std::fprintf(stderr, "%s: %s\n", argv[2], created.error().c_str());
    return 1;
  }
  // The shell's rendering settings, so that the two are compared like for like.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
  gtk_init(&argc, &argv);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "sink", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::sink", G_CALLBACK(on_chunk),
                   &sink);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
  gtk_window_set_title(GTK_WINDOW(window), "bare sink");
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
