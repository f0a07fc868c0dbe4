/* The least a GTK + WebKitGTK program can do: one window, one web view, one page.
 *
 * The startup benchmark compares the shell against it, and the end-to-end harness uses it to prove
 * that the test namespace (names, TLS trust, display) works before the shell is involved.
 *
 *   bare_webview URL [--exit-on-commit] [--exit-on-finish] [--exit-on-title] [--print-title]
 *
 * Lines on standard output, one per event, flushed at once:
 *   committed MS URI      the main frame's first load committed (MS: since the program started)
 *   finished MS URI       that load finished
 *   failed DOMAIN CODE MESSAGE
 *   tls-failed FLAGS      the certificate was refused (GTlsCertificateFlags)
 *   title TEXT            the document title changed to a non-empty text (with --print-title)
 * Exit code: 0, or 3 when the load failed and one of the --exit-on flags was given. */

#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

typedef struct {
  gint64 started_us;
  gboolean exit_on_commit;
  gboolean exit_on_finish;
  gboolean exit_on_title;
  gboolean print_title;
  gboolean committed_once;
  gboolean finished_once;
  int exit_code;
} BareState;

static double elapsed_ms(const BareState* state) {
  return (double)(g_get_monotonic_time() - state->started_us) / 1000.0;
}

static void quit_with(BareState* state, int code) {
  state->exit_code = code;
  gtk_main_quit();
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  BareState* state = data;
  const char* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_COMMITTED && !state->committed_once) {
    state->committed_once = TRUE;
    printf("committed %.1f %s\n", elapsed_ms(state), uri ? uri : "");
    fflush(stdout);
    if (state->exit_on_commit) quit_with(state, 0);
  } else if (event == WEBKIT_LOAD_FINISHED && !state->finished_once) {
    state->finished_once = TRUE;
    printf("finished %.1f %s\n", elapsed_ms(state), uri ? uri : "");
    fflush(stdout);
    if (state->exit_on_finish && state->exit_code == 0) quit_with(state, 0);
  }
}

static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer data) {
  (void)view;
  (void)event;
  (void)uri;
  BareState* state = data;
  printf("failed %s %d %s\n", g_quark_to_string(error->domain), error->code, error->message);
  fflush(stdout);
  if (state->exit_on_commit || state->exit_on_finish || state->exit_on_title) quit_with(state, 3);
  return FALSE;
}

static gboolean on_tls_failed(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags flags, gpointer data) {
  (void)view;
  (void)uri;
  (void)certificate;
  BareState* state = data;
  printf("tls-failed %u\n", (unsigned)flags);
  fflush(stdout);
  if (state->exit_on_commit || state->exit_on_finish || state->exit_on_title) quit_with(state, 3);
  return FALSE;
}

static void on_title(WebKitWebView* view, GParamSpec* spec, gpointer data) {
  (void)spec;
  BareState* state = data;
  const char* title = webkit_web_view_get_title(view);
  if (title == NULL || title[0] == '\0') return;
  if (state->print_title) {
    printf("title %s\n", title);
    fflush(stdout);
  }
  if (state->exit_on_title) quit_with(state, 0);
}

static void on_destroy(GtkWidget* window, gpointer data) {
  (void)window;
  (void)data;
  gtk_main_quit();
}

int main(int argc, char** argv) {
  BareState state = {.started_us = g_get_monotonic_time()};
  const char* url = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--exit-on-commit") == 0) {
      state.exit_on_commit = TRUE;
    } else if (strcmp(argv[i], "--exit-on-finish") == 0) {
      state.exit_on_finish = TRUE;
    } else if (strcmp(argv[i], "--exit-on-title") == 0) {
      state.exit_on_title = TRUE;
    } else if (strcmp(argv[i], "--print-title") == 0) {
      state.print_title = TRUE;
    } else if (url == NULL) {
      url = argv[i];
    }
  }
  if (url == NULL) {
    fprintf(stderr,
            "usage: %s URL [--exit-on-commit] [--exit-on-finish] [--exit-on-title] "
            "[--print-title]\n",
            argv[0]);
    return 64;
  }

  /* The same rendering settings as the shell, so that the two are compared like for like. */
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);

  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  /* The shell's main window: 1280 x 800 when restored, opened maximised. */
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_window_set_title(GTK_WINDOW(window), "bare web view");
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &state);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), &state);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), &state);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  gtk_widget_show_all(window);
  gtk_main();
  return state.exit_code;
}
