/* The command round-trip benchmark's baseline: one window with one web view and a script message
 * handler with reply that answers every message at once with the shell's answer shape
 * {"ok": true, "value": null}. No key, no capability check, no dispatcher: what the bare web
 * engine costs per round trip.
 *
 *   bench_bare_reply URL
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#define HANDLER_NAME "bareReply"

static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  JSCValue* answer =
      jsc_value_new_from_json(jsc_value_get_context(message), "{\"ok\":true,\"value\":null}");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    g_printerr("usage: %s URL\n", argv[0]);
    return 64;
  }
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, HANDLER_NAME,
                                                                         NULL);
  g_signal_connect(content, "script-message-with-reply-received::" HANDLER_NAME,
                   G_CALLBACK(on_message), NULL);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, NULL));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
  gtk_window_set_title(GTK_WINDOW(window), "bare reply");
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(content);
  return 0;
}
