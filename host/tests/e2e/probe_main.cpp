// A test driver: the real host (same backend, same application, same asset
// table) plus a control channel on standard input, so that end-to-end tests
// can run script in a window, list windows, close them, take snapshots and
// answer native dialogs. Built only for the tests; the shipped binary has no
// such channel.
//
// Each line on stdin is a JSON request {"id", "cmd", ...}; each answer is one
// JSON line on stdout {"id", "ok", "value" | "error"}.

#include "app/application.h"
#include "assets/asset_table.h"
#include "backend/gtk/gtk_backend.h"
#include "backend/gtk/shell_window.h"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

using dasompan::backend::gtk::GtkBackend;
using dasompan::backend::gtk::ShellWindow;
using nlohmann::json;

GtkBackend* g_backend = nullptr;

void send(const json& answer) {
  std::fputs((answer.dump() + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void succeed(const json& id, json value) { send({{"id", id}, {"ok", true}, {"value", std::move(value)}}); }
void fail(const json& id, const std::string& error) { send({{"id", id}, {"ok", false}, {"error", error}}); }

WebKitWebView* view_of(ShellWindow* window) {
  return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window->gtk_window())));
}

ShellWindow* window_named(const json& request) {
  const std::string label = request.value("label", "main");
  return dynamic_cast<ShellWindow*>(g_backend->find_window(label));
}

// The web view's background, "#rrggbb", shown before the document paints.
std::string background_of(ShellWindow* window) {
  GdkRGBA colour;
  webkit_web_view_get_background_color(view_of(window), &colour);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(colour.red * 255 + 0.5),
                static_cast<int>(colour.green * 255 + 0.5), static_cast<int>(colour.blue * 255 + 0.5));
  return text;
}

json list_windows() {
  json out = json::array();
  for (auto* window : g_backend->windows()) {
    auto* shell = dynamic_cast<ShellWindow*>(window);
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(shell->gtk_window(), &width, &height);
    gtk_window_get_position(shell->gtk_window(), &x, &y);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(shell->gtk_window()));
    const GdkWindowState state = gdk_window != nullptr ? gdk_window_get_state(gdk_window) : GdkWindowState{};
    out.push_back({{"label", window->label()},
                   {"visible", window->is_visible()},
                   {"uri", window->document_uri()},
                   {"x", x},
                   {"y", y},
                   {"width", width},
                   {"height", height},
                   {"decorated", static_cast<bool>(gtk_window_get_decorated(shell->gtk_window()))},
                   {"keepAbove", shell->always_on_top()},
                   {"title", std::string(gtk_window_get_title(shell->gtk_window()))},
                   {"minimized", (state & GDK_WINDOW_STATE_ICONIFIED) != 0},
                   {"maximized", window->is_maximized()},
                   {"fullscreen", (state & GDK_WINDOW_STATE_FULLSCREEN) != 0},
                   {"active", static_cast<bool>(gtk_window_is_active(shell->gtk_window()))},
                   {"background", background_of(shell)}});
  }
  return out;
}

// Message boxes and save dialogs that are open now.
json list_dialogs() {
  json out = json::array();
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) continue;
    if (GTK_IS_MESSAGE_DIALOG(window)) {
      gchar* text = nullptr;
      g_object_get(window, "text", &text, nullptr);
      out.push_back({{"kind", "message"}, {"text", text != nullptr ? text : ""},
                     {"modal", static_cast<bool>(gtk_window_get_modal(window))}});
      g_free(text);
    } else if (GTK_IS_FILE_CHOOSER_DIALOG(window)) {
      gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(window));
      GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(window));
      out.push_back({{"kind", "save"},
                     {"title", gtk_window_get_title(window)},
                     {"proposedName", name != nullptr ? name : ""},
                     {"filter", filter != nullptr ? gtk_file_filter_get_name(filter) : ""},
                     {"modal", static_cast<bool>(gtk_window_get_modal(window))},
                     {"transientFor", gtk_window_get_transient_for(window) != nullptr}});
      g_free(name);
    }
  }
  g_list_free(toplevels);
  return out;
}

// Answers the first open save dialog: a path saves there, null cancels.
bool answer_save_dialog(const json& path) {
  GList* toplevels = gtk_window_list_toplevels();
  bool answered = false;
  for (GList* item = toplevels; item != nullptr && !answered; item = item->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) continue;
    GtkDialog* dialog = GTK_DIALOG(item->data);
    if (path.is_string()) {
      // Folder and name separately: choosing a whole file name is applied
      // only once the folder has been read, which may be after the answer.
      const std::string full = path.get<std::string>();
      gchar* folder = g_path_get_dirname(full.c_str());
      gchar* name = g_path_get_basename(full.c_str());
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder);
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), name);
      g_free(folder);
      g_free(name);
      gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    } else {
      gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    }
    answered = true;
  }
  g_list_free(toplevels);
  return answered;
}

void close_message_boxes() {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (GTK_IS_MESSAGE_DIALOG(item->data)) gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
  }
  g_list_free(toplevels);
}

void snapshot(const json& id, ShellWindow* window, const std::string& path) {
  struct Job {
    json id;
    std::string path;
  };
  webkit_web_view_get_snapshot(
      view_of(window), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (surface == nullptr) {
          fail(job->id, error->message);
          g_error_free(error);
          return;
        }
        cairo_surface_write_to_png(surface, job->path.c_str());
        cairo_surface_destroy(surface);
        succeed(job->id, job->path);
      },
      new Job{id, path});
}

void handle(const std::string& line) {
  const json request = json::parse(line, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return;
  const json id = request.value("id", json());
  const std::string cmd = request.value("cmd", "");

  if (cmd == "windows") return succeed(id, list_windows());
  if (cmd == "dialogs") return succeed(id, list_dialogs());
  if (cmd == "answer_save_dialog") return succeed(id, answer_save_dialog(request.value("path", json())));
  if (cmd == "close_message_boxes") {
    close_message_boxes();
    return succeed(id, nullptr);
  }

  ShellWindow* window = window_named(request);
  if (window == nullptr) return fail(id, "no such window");
  if (cmd == "eval") {
    window->evaluate(request.value("body", ""),
                     [id](bool ok, std::string result) {
                       if (!ok) return fail(id, result);
                       succeed(id, json::parse(result, nullptr, false));
                     });
  } else if (cmd == "close") {
    window->close();
    succeed(id, nullptr);
  } else if (cmd == "minimize") {
    window->minimize();
    succeed(id, nullptr);
  } else if (cmd == "maximize" || cmd == "unmaximize") {
    // Straight to the window manager, as its own keys or menu would: the
    // document neither asks for it nor hears of it except by the resize.
    if (cmd == "maximize") gtk_window_maximize(window->gtk_window());
    else gtk_window_unmaximize(window->gtk_window());
    succeed(id, nullptr);
  } else if (cmd == "snapshot") {
    snapshot(id, window, request.value("path", "/tmp/snapshot.png"));
  } else {
    fail(id, "unknown command " + cmd);
  }
}

gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer) {
  if ((condition & (G_IO_HUP | G_IO_ERR)) != 0 && (condition & G_IO_IN) == 0) return G_SOURCE_REMOVE;
  gchar* line = nullptr;
  gsize length = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_NORMAL && line != nullptr) handle(line);
  g_free(line);
  return status == G_IO_STATUS_EOF ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// Tests never reach the outside services (the example board names a real
// school, whose lunch the board would ask for): every address but loopback
// goes through a proxy that is not there, so such a request fails at once.
// Loopback stays reachable for the tests' own stand-in servers.
void keep_requests_on_loopback(GtkBackend& backend) {
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(backend.web_context());
  const char* const loopback[] = {"localhost", "127.0.0.1", "::1", nullptr};
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new("http://127.0.0.1:9", loopback);
  webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string id(dasompan::app::kApplicationId);
  GtkBackend backend(id);
  g_backend = &backend;
  keep_requests_on_loopback(backend);
  dasompan::app::Application application(backend, dasompan::assets::AssetTable::embedded(),
                                         backend.user_data_folder() / id);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
  const int status = backend.run(application, argc, argv);
  g_io_channel_unref(input);
  return status;
}
