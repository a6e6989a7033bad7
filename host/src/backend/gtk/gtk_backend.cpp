#include "backend/gtk/gtk_backend.h"

#include "backend/gtk/shell_window.h"
#include "backend/gtk/window_icons.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <memory>
#include <utility>

namespace dasompan::backend::gtk {
namespace {

constexpr const char* kMessageTitle = "다솜판";

GtkWindow* gtk_window_of(Window* window) {
  auto* shell = dynamic_cast<ShellWindow*>(window);
  return shell != nullptr ? shell->gtk_window() : nullptr;
}

GtkWidget* make_message_dialog(Window* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& text) {
  GtkWindow* owner = gtk_window_of(parent);
  // No markup: the text is whatever the document passed.
  GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_DESTROY_WITH_PARENT, type, buttons, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), kMessageTitle);
  gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
  return dialog;
}

}  // namespace

GtkBackend::GtkBackend(std::string application_id) : application_id_(std::move(application_id)) {}

GtkBackend::~GtkBackend() {
  if (application_ != nullptr) g_object_unref(application_);
  if (instance_lock_ >= 0) ::close(instance_lock_);
}

std::filesystem::path GtkBackend::user_data_folder() const { return g_get_user_data_dir(); }

bool GtkBackend::take_instance_lock() {
  // Without a session bus GApplication quietly stops being unique; a lock in
  // the user's runtime folder still keeps a second board from opening.
  const std::filesystem::path path = std::filesystem::path(g_get_user_runtime_dir()) / (application_id_ + ".lock");
  instance_lock_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (instance_lock_ < 0) return true;  // no runtime folder: nothing to guard with, start anyway
  if (::flock(instance_lock_, LOCK_EX | LOCK_NB) == 0) return true;
  return errno != EWOULDBLOCK;
}

int GtkBackend::run(Delegate& delegate, int argc, char** argv) {
  delegate_ = &delegate;
  if (!without_gl_.init_gtk(&argc, &argv)) {
    std::fprintf(stderr, "다솜판 실행 실패: the display could not be opened\n");
    return 1;
  }
  set_default_window_icons();
  application_ = gtk_application_new(application_id_.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);
  session_end_.attach(application_);

  ErrorPtr error;
  if (!g_application_register(G_APPLICATION(application_), nullptr, error.out())) {
    std::fprintf(stderr, "다솜판 실행 실패: %s\n", error.message());
    return 1;
  }
  if (!g_application_get_is_remote(G_APPLICATION(application_)) && !take_instance_lock()) {
    return 0;  // another board runs in this session and could not be reached: stay out of its way
  }
  return g_application_run(G_APPLICATION(application_), argc, argv);
}

gint GtkBackend::on_command_line(GApplication*, GApplicationCommandLine*, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  // The first call is this process's own start; later ones are other starts
  // handed over by the single-instance guard. Their arguments are not used.
  if (!backend->started_) {
    backend->started_ = true;
    backend->without_gl_.settle_web_view_display();
    backend->delegate_->on_first_start();
  } else {
    backend->delegate_->on_second_start();
  }
  return 0;
}

WebKitWebContext* GtkBackend::web_context() {
  if (context_) return context_.get();
  // One context for all windows, with storage in the application's own
  // folders, so the board's local storage survives restarts.
  const std::filesystem::path data = std::filesystem::path(g_get_user_data_dir()) / application_id_ / "webview";
  const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / application_id_ / "webview";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  context_ = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager));
  g_object_unref(manager);

  const std::string scheme(delegate_->private_scheme());
  // Secure and CORS-enabled, never "local": a local scheme cannot fetch its
  // own assets. Registered once, before the first load.
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  g_signal_connect(context_.get(), "download-started", G_CALLBACK(on_download_started), this);
  return context_.get();
}

ShellWindow* GtkBackend::window_of(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  for (const auto& [label, window] : windows_) {
    if (window->web_view() == view) return window;
  }
  return nullptr;
}

void GtkBackend::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  const ShellWindow* requester = backend->window_of(webkit_uri_scheme_request_get_web_view(request));
  std::optional<Resource> resource = backend->delegate_->serve(requester, webkit_uri_scheme_request_get_uri(request));
  if (!resource) {
    // A network error, as for an address that does not exist: the document
    // that asked learns nothing, not even that the origin is there.
    ErrorPtr error;
    g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such address");
    webkit_uri_scheme_request_finish_error(request, *error.out());
    return;
  }

  auto* body = new std::string(std::move(resource->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, body);
  const gsize size = g_bytes_get_size(bytes);
  GObjectPtr<GInputStream> stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> response =
      GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(resource->status), nullptr);
  const std::string& media_type = resource->media_type;
  webkit_uri_scheme_response_set_content_type(response.get(), media_type.substr(0, media_type.find(';')).c_str());
  // The response takes over the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", media_type.c_str());
  for (const auto& [name, value] : resource->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void GtkBackend::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), self);
}

// Without an answer here WebKit would write the file into the Downloads
// folder by itself. The answer is given later, once the application has
// decided (it may ask the teacher): the download waits until then.
gboolean GtkBackend::on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  const ShellWindow* from = backend->window_of(webkit_download_get_web_view(download));
  GObjectPtr<WebKitDownload> held = GObjectPtr<WebKitDownload>::share(download);
  backend->delegate_->on_download(
      from, suggested_name != nullptr ? suggested_name : "", [held](std::optional<std::filesystem::path> chosen) {
        if (!chosen || chosen->empty()) {
          webkit_download_cancel(held.get());
          return;
        }
        GCharPtr uri(g_filename_to_uri(chosen->c_str(), nullptr, nullptr));
        if (uri.get()[0] == '\0') {
          webkit_download_cancel(held.get());
          return;
        }
        // The save dialog has already asked before replacing a file.
        webkit_download_set_allow_overwrite(held.get(), TRUE);
        webkit_download_set_destination(held.get(), uri.get());
      });
  return TRUE;
}

void GtkBackend::on_download_failed(WebKitDownload* download, GError* error, gpointer self) {
  // Cancelled: refused or declined, nothing to tell. Before a destination was
  // chosen nobody expects a file either.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  const char* destination = webkit_download_get_destination(download);
  if (destination == nullptr) return;
  GCharPtr path(g_filename_from_uri(destination, nullptr, nullptr));
  GCharPtr name(g_path_get_basename(path.get()[0] != '\0' ? path.get() : destination));
  static_cast<GtkBackend*>(self)->delegate_->on_download_failed(name.get());
}

Window* GtkBackend::create_window(const WindowSpec& spec) {
  if (application_ == nullptr || find_window(spec.label) != nullptr) return nullptr;
  auto* window = new ShellWindow(*this, application_, spec);
  windows_.emplace(spec.label, window);
  return window;
}

Window* GtkBackend::find_window(std::string_view label) {
  const auto it = windows_.find(label);
  return it != windows_.end() ? it->second : nullptr;
}

std::vector<ShellWindow*> GtkBackend::shell_windows() {
  std::vector<ShellWindow*> out;
  for (const auto& [label, window] : windows_) out.push_back(window);
  return out;
}

std::vector<Window*> GtkBackend::windows() {
  std::vector<Window*> out;
  for (const auto& [label, window] : windows_) out.push_back(window);
  return out;
}

void GtkBackend::forget(ShellWindow* window) {
  const auto it = windows_.find(window->label());
  if (it != windows_.end() && it->second == window) windows_.erase(it);
}

void GtkBackend::message_box(Window* parent, std::string text) {
  GtkWidget* dialog = make_message_dialog(parent, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  if (parent == nullptr) {
    // A message of its own, often about a window that has gone: it keeps the
    // process until it is read, or it would vanish with the last window. Not
    // work under way (hold()), which the end of the session waits for.
    g_application_hold(G_APPLICATION(application_));
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer app) {
      g_application_release(G_APPLICATION(app));
    }), application_);
  }
  gtk_widget_show(dialog);
}

void GtkBackend::confirm_box(Window* parent, std::string text, std::function<void(bool)> answer) {
  GtkWidget* dialog = make_message_dialog(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text);
  auto* held = new std::function<void(bool)>(std::move(answer));
  g_signal_connect_data(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog* box, gint response, gpointer data) {
        (*static_cast<std::function<void(bool)>*>(data))(response == GTK_RESPONSE_OK);
        gtk_widget_destroy(GTK_WIDGET(box));
      }),
      held, [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
      G_CONNECT_DEFAULT);
  gtk_widget_show(dialog);
}

void GtkBackend::save_dialog(const SaveDialogSpec& spec, Destination chosen) {
  // No owner and not modal: the board stays usable while the dialog is open.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(spec.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                  "취소", GTK_RESPONSE_CANCEL, "저장", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, spec.proposed_name.c_str());
  if (!spec.filter_name.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec.filter_name.c_str());
    gtk_file_filter_add_pattern(filter, spec.filter_pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter
  }

  auto* held = new Destination(std::move(chosen));
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkDialog* box, gint response, gpointer data) {
                     std::unique_ptr<Destination> answer(static_cast<Destination*>(data));
                     std::optional<std::filesystem::path> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       // A place without a local path (a remote location) comes
                       // back empty, and the caller refuses it.
                       GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(box)));
                       path = std::filesystem::path(file.get());
                     }
                     gtk_widget_destroy(GTK_WIDGET(box));
                     (*answer)(std::move(path));
                   }),
                   held);
  gtk_widget_show(dialog);
}

std::vector<Rect> GtkBackend::work_areas() const {
  std::vector<Rect> areas;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return areas;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const auto add = [&areas](GdkMonitor* monitor) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    areas.push_back({area.x, area.y, area.width, area.height});
  };
  if (primary != nullptr) add(primary);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor != nullptr && monitor != primary) add(monitor);
  }
  return areas;
}

void GtkBackend::hold() {
  ++work_under_way_;
  g_application_hold(G_APPLICATION(application_));
}

void GtkBackend::release() {
  g_application_release(G_APPLICATION(application_));
  if (--work_under_way_ == 0) session_end_.work_done();
}

void GtkBackend::post_to_main(std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace dasompan::backend::gtk
