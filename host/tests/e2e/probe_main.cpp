// A test driver: the real host (same backend, same application, same asset
// table) plus a control channel on standard input, so that end-to-end tests
// can run script in a window, list windows, close them, take snapshots,
// answer native dialogs, end the desktop session, and read which
// navigations, private-scheme requests and downloads the application allowed
// and how created windows started out.
// Built only for the tests; the shipped binary has no such channel.
//
// Each line on stdin is a JSON request {"id", "cmd", ...}; each answer is one
// JSON line on stdout {"id", "ok", "value" | "error"}.
//
// Options (taken out before the host sees the command line):
//   --proxy=http://127.0.0.1:PORT   the tests' stand-in for the outside world;
//                                   without it nothing outside loopback is reached
//   --accept-certificate=HOST=FILE  a PEM certificate the stand-in presents for HOST

#include "app/application.h"
#include "assets/asset_table.h"
#include "backend/gtk/gtk_backend.h"
#include "backend/gtk/shell_window.h"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace backend = dasompan::backend;
using dasompan::backend::gtk::GtkBackend;
using dasompan::backend::gtk::ShellWindow;
using nlohmann::json;

GtkBackend* g_backend = nullptr;

struct NetworkOptions {
  std::string proxy = "http://127.0.0.1:9";  // nobody listens there
  std::vector<std::pair<std::string, std::string>> certificates;  // host, PEM file
};

// The application's answers to the questions the backend asked: every
// navigation it allowed or refused, every private-scheme request it served
// or refused, every download and crash it was told of; and every window a
// document created, as it started out.
json g_navigations = json::array();
json g_requests = json::array();
json g_crashes = json::array();
json g_downloads = json::array();
json g_created = json::array();
// Where the pointer was at the last motion or crossing that the X server
// sent to any window of the host, in screen coordinates, null before any.
// The host keeps some motions from the page (over the resize band along a
// frameless window's edge), so the page cannot always tell.
json g_pointer = nullptr;

void record_pointer_then_dispatch(GdkEvent* event, gpointer) {
  if (event->type == GDK_MOTION_NOTIFY) {
    g_pointer = {{"x", std::lround(event->motion.x_root)}, {"y", std::lround(event->motion.y_root)}};
  } else if (event->type == GDK_ENTER_NOTIFY) {
    g_pointer = {{"x", std::lround(event->crossing.x_root)}, {"y", std::lround(event->crossing.y_root)}};
  }
  gtk_main_do_event(event);
}

void send(const json& answer) {
  std::fputs((answer.dump() + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void succeed(const json& id, json value) { send({{"id", id}, {"ok", true}, {"value", std::move(value)}}); }
void fail(const json& id, const std::string& error) { send({{"id", id}, {"ok", false}, {"error", error}}); }

WebKitWebView* view_of(ShellWindow* window) { return window->web_view(); }

// The outer bounds the window manager gave the window, frame included.
json frame_of(ShellWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window->gtk_window()));
  if (gdk_window == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window->gtk_window()))) return nullptr;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  return {{"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}};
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
                   {"frame", frame_of(shell)},
                   {"decorated", static_cast<bool>(gtk_window_get_decorated(shell->gtk_window()))},
                   {"resizable", static_cast<bool>(gtk_window_get_resizable(shell->gtk_window()))},
                   {"keepAbove", shell->always_on_top()},
                   // What the window manager made of it, not what was asked.
                   {"above", (state & GDK_WINDOW_STATE_ABOVE) != 0},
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

// Answers every open message box: OK, or with `accept` false, Cancel (a
// confirm's "no"; an alert takes it as closed).
void close_message_boxes(bool accept) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (GTK_IS_MESSAGE_DIALOG(item->data)) {
      gtk_dialog_response(GTK_DIALOG(item->data), accept ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    }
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
  if (cmd == "screen") {
    json areas = json::array();
    for (const backend::Rect& area : g_backend->work_areas()) {
      areas.push_back({{"x", area.x}, {"y", area.y}, {"width", area.width}, {"height", area.height}});
    }
    return succeed(id, areas);
  }
  if (cmd == "decisions") {
    return succeed(id, {{"navigations", g_navigations},
                        {"requests", g_requests},
                        {"downloads", g_downloads},
                        {"created", g_created},
                        {"crashes", g_crashes}});
  }
  if (cmd == "dialogs") return succeed(id, list_dialogs());
  if (cmd == "pointer") return succeed(id, g_pointer);
  if (cmd == "answer_save_dialog") return succeed(id, answer_save_dialog(request.value("path", json())));
  if (cmd == "close_message_boxes") {
    close_message_boxes(request.value("accept", true));
    return succeed(id, nullptr);
  }
  if (cmd == "session") {
    // The end of the desktop session as GTK passes it on from the session
    // manager: first its query ("query-end"), then the event loop's end
    // without any window closed ("end").
    GApplication* application = g_application_get_default();
    const std::string step = request.value("step", "");
    if (step == "query-end") g_signal_emit_by_name(application, "query-end");
    else if (step == "end") g_application_quit(application);
    else return fail(id, "unknown session step " + step);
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
  } else if (cmd == "download") {
    // As the engine starts a download for the window's page: the navigation
    // rules leave granted documents no way to start one themselves.
    const auto download = dasompan::backend::gtk::GObjectPtr<WebKitDownload>::adopt(
        webkit_web_view_download_uri(view_of(window), request.value("uri", "").c_str()));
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
// goes through a proxy, by default one that is not there, so such a request
// fails at once; a test that wants the board to reach its services passes a
// stand-in of its own. Loopback stays reachable for the tests' own servers.
void route_requests(WebKitWebContext* context, const NetworkOptions& options) {
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context);
  const char* const loopback[] = {"localhost", "127.0.0.1", "::1", nullptr};
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(options.proxy.c_str(), loopback);
  webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
  for (const auto& [host, file] : options.certificates) {
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(file.c_str(), &error);
    if (certificate == nullptr) {
      std::fprintf(stderr, "probe: certificate %s: %s\n", file.c_str(), error->message);
      g_error_free(error);
      continue;
    }
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
    g_object_unref(certificate);
  }
}

json label_of(const backend::Window* window) { return window != nullptr ? json(window->label()) : json(); }

// The application as the shipped binary has it, with its answers recorded.
class RecordingDelegate final : public backend::Delegate {
 public:
  RecordingDelegate(backend::Delegate& application, NetworkOptions network)
      : application_(application), network_(std::move(network)) {}

  void on_first_start() override {
    route_requests(g_backend->web_context(), network_);
    application_.on_first_start();
  }
  void on_second_start() override { application_.on_second_start(); }
  std::string_view private_scheme() const override { return application_.private_scheme(); }
  std::optional<backend::Resource> serve(const backend::Window* requester, std::string_view address) override {
    std::optional<backend::Resource> resource = application_.serve(requester, address);
    json record = {{"label", label_of(requester)}, {"address", address}, {"served", resource.has_value()}};
    if (resource) {
      record["status"] = resource->status;
      for (const auto& [name, value] : resource->headers) record["headers"][name] = value;
    }
    g_requests.push_back(std::move(record));
    return resource;
  }
  bool may_show(const backend::Window& window, std::string_view address) override {
    const bool allowed = application_.may_show(window, address);
    g_navigations.push_back({{"label", window.label()}, {"address", address}, {"allowed", allowed}});
    return allowed;
  }
  void on_download(const backend::Window* from, std::string suggested_name,
                   backend::Destination destination) override {
    // "answer": absent while undecided, then the chosen path or null.
    const std::size_t index = g_downloads.size();
    g_downloads.push_back({{"label", label_of(from)}, {"name", suggested_name}});
    application_.on_download(from, std::move(suggested_name),
                             [index, destination = std::move(destination)](std::optional<std::filesystem::path> chosen) {
                               g_downloads[index]["answer"] = chosen ? json(chosen->string()) : json();
                               destination(std::move(chosen));
                             });
  }
  void on_download_failed(std::string file_name) override { application_.on_download_failed(std::move(file_name)); }
  bool reload_after_crash(backend::Window& window) override {
    const bool reload = application_.reload_after_crash(window);
    g_crashes.push_back({{"label", window.label()}, {"reloaded", reload}});
    return reload;
  }
  std::optional<std::string> page_for_failed_load(const backend::Window& window, std::string_view address,
                                                  backend::LoadFailure failure) override {
    return application_.page_for_failed_load(window, address, failure);
  }
  void on_call(backend::Window& sender, const json& call, backend::Reply reply) override {
    application_.on_call(sender, call, std::move(reply));
    // A window is created within the call, so how it starts out can be read
    // before anything (its own document) changes it.
    if (call.is_object() && call.value("op", "") == "window.create" && call.contains("args") &&
        call.at("args").is_object() && call.at("args").contains("label") && call.at("args").at("label").is_string()) {
      const backend::Window* created = g_backend->find_window(call.at("args").at("label").get<std::string>());
      if (created != nullptr) g_created.push_back({{"label", created->label()}, {"visible", created->is_visible()}});
    }
  }

 private:
  backend::Delegate& application_;
  NetworkOptions network_;
};

// Takes the probe's own options out of the command line.
NetworkOptions take_network_options(int& argc, char** argv) {
  NetworkOptions options;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--proxy=")) {
      options.proxy = std::string(argument.substr(std::strlen("--proxy=")));
    } else if (argument.starts_with("--accept-certificate=")) {
      const std::string_view value = argument.substr(std::strlen("--accept-certificate="));
      const std::size_t equals = value.find('=');
      if (equals != std::string_view::npos) {
        options.certificates.emplace_back(std::string(value.substr(0, equals)), std::string(value.substr(equals + 1)));
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  NetworkOptions network = take_network_options(argc, argv);
  const std::string id(dasompan::app::kApplicationId);
  GtkBackend backend(id);
  g_backend = &backend;
  dasompan::app::Application application(backend, dasompan::assets::AssetTable::embedded(),
                                         backend.user_data_folder() / id);
  RecordingDelegate recording(application, std::move(network));
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
  // GTK puts its own event handler in place when it starts, inside run(); the
  // watch goes in front of it at the loop's first turn.
  g_idle_add_full(G_PRIORITY_HIGH,
                  [](gpointer) -> gboolean {
                    gdk_event_handler_set(record_pointer_then_dispatch, nullptr, nullptr);
                    return G_SOURCE_REMOVE;
                  },
                  nullptr, nullptr);
  const int status = backend.run(recording, argc, argv);
  g_io_channel_unref(input);
  return status;
}
