#include "backend/gtk/shell_window.h"

#include "backend/gtk/gtk_backend.h"
#include "backend/gtk/js_value_json.h"
#include "shell_scripts.h"

#include <nlohmann/json.hpp>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <memory>
#include <optional>
#include <utility>

namespace dasompan::backend::gtk {
namespace {

constexpr const char* kRelayWorld = "dasompan-relay";
constexpr const char* kChannel = "dasompanHost";
// Width of the band along the edges of a frameless window that resizes it.
constexpr int kResizeBorder = 5;
// How long a closing window waits for its page to finish its last save. A
// page that hangs must not keep the window open.
constexpr guint kCloseGraceMs = 3000;
// Runs a closing page's own close-time handlers (the board commits the edit in
// progress and saves there).
constexpr const char* kCloseTimeScript = "window.dispatchEvent(new Event('pagehide')); true";

// Holds a document's pending call until the host answers it. A call that is
// dropped without an answer is rejected, so no promise in the page hangs.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(GObjectPtr<JSCContext>::share(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (!answered_) webkit_script_message_reply_return_error_message(reply_, "the host dropped the call");
    webkit_script_message_reply_unref(reply_);
  }

  void answer(bool ok, const std::string& text) {
    if (answered_) return;
    answered_ = true;
    if (ok) {
      GObjectPtr<JSCValue> value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), text.c_str()));
      webkit_script_message_reply_return_value(reply_, value.get());
    } else {
      webkit_script_message_reply_return_error_message(reply_, text.c_str());
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  bool answered_ = false;
};

bool parse_colour(const std::string& text, GdkRGBA& colour) {
  return !text.empty() && gdk_rgba_parse(&colour, text.c_str());
}

std::string page_api_for(const std::string& label) {
  std::string script(kPageApiScript);
  const std::string placeholder = "__DASOMPAN_WINDOW_LABEL__";
  const std::size_t at = script.find(placeholder);
  if (at != std::string::npos) script.replace(at, placeholder.size(), nlohmann::json(label).dump());
  return script;
}

guint32 server_time(GtkWindow* window) {
  // Focus stealing prevention wants a real timestamp; the event loop has no
  // current event when the request comes from a document or a second start.
  const guint32 now = gtk_get_current_event_time();
  if (now != GDK_CURRENT_TIME) return now;
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
#else
  (void)window;
#endif
  return GDK_CURRENT_TIME;
}

// What a failed load means for the teacher. The engine hands on the network
// library's own errors (name service, sockets, TLS) with their domain.
LoadFailure load_failure_of(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::HostNotFound;
  if (error->domain == G_TLS_ERROR) return LoadFailure::Insecure;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return LoadFailure::Refused;
      case G_IO_ERROR_TIMED_OUT:
        return LoadFailure::TimedOut;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_PROXY_FAILED:
      case G_IO_ERROR_PROXY_NOT_ALLOWED:
        return LoadFailure::Unreachable;
      default:
        break;
    }
  }
  return LoadFailure::Other;
}

// A load given up on purpose is no failure to report: another navigation took
// its place, the navigation was refused (the application's own policy), or
// the response went to a download. The engine shows nothing for these either.
bool is_given_up(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

}  // namespace

ShellWindow::ShellWindow(GtkBackend& backend, GtkApplication* application, const WindowSpec& spec)
    : backend_(backend),
      label_(spec.label),
      granted_(spec.granted),
      resizable_frameless_(spec.resizable && !spec.decorated),
      always_on_top_(spec.always_on_top) {
  window_ = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window_, spec.title.c_str());
  gtk_window_set_default_size(window_, spec.width, spec.height);
  gtk_window_set_decorated(window_, spec.decorated);
  gtk_window_set_resizable(window_, spec.resizable);
  gtk_window_set_keep_above(window_, spec.always_on_top);
  if (!spec.maximizable) gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (spec.min_width > 0 || spec.min_height > 0) {
    GdkGeometry geometry{};
    geometry.min_width = spec.min_width;
    geometry.min_height = spec.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (spec.x && spec.y) gtk_window_move(window_, *spec.x, *spec.y);

  view_ = make_web_view(make_content_manager());
  // Window and view share the colour, so nothing flashes white before the
  // document paints.
  apply_background(spec.background);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  g_signal_connect(window_, "size-allocate", G_CALLBACK(on_size_allocate), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  if (granted_) g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);

  webkit_web_view_load_uri(view_, spec.url.c_str());

  if (spec.visible) {
    gtk_widget_show(GTK_WIDGET(window_));
    if (spec.focused) gtk_window_present_with_time(window_, server_time(window_));
  } else {
    gtk_widget_realize(GTK_WIDGET(window_));
  }
}

ShellWindow::~ShellWindow() {
  if (close_timeout_ != 0) g_source_remove(close_timeout_);
  g_cancellable_cancel(close_cancellable_.get());
  if (last_press_ != nullptr) gdk_event_free(reinterpret_cast<GdkEvent*>(last_press_));
}

WebKitUserContentManager* ShellWindow::make_content_manager() {
  // Every window has a content manager of its own, so a call always tells
  // which window it came from; windows outside the grant get no channel.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!granted_) return content;

  const std::string page_api = page_api_for(label_);
  WebKitUserScript* api = webkit_user_script_new(page_api.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  WebKitUserScript* relay =
      webkit_user_script_new_for_world(kRelayScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kRelayWorld, nullptr, nullptr);
  // The relay listens before the page's interface can send anything.
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_content_manager_add_script(content, api);
  webkit_user_script_unref(relay);
  webkit_user_script_unref(api);

  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, kRelayWorld);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                   G_CALLBACK(on_call), this);
  return content;
}

WebKitWebView* ShellWindow::make_web_view(WebKitUserContentManager* content) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_fullscreen(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Painted by the web process itself, without the compositor's GPU path.
  // With it, on the machines schools have (old, virtual or remote desktops,
  // no usable GPU, so GL through a software rasteriser) the board stayed an
  // empty frame for over ten seconds at every start and then kept a core
  // busy for each tick of the clocks; without it the board is complete in
  // about three seconds and idles near nothing. The board is text, cards and
  // small 2D canvases, which the web process paints quickly on the CPU.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", backend_.web_context(),
                                            "user-content-manager", content, "settings", settings,
                                            "website-policies", policies, nullptr));
  g_object_unref(settings);
  g_object_unref(policies);
  g_object_unref(content);  // the view keeps its own reference

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors), this);
  return view;
}

void ShellWindow::apply_background(const std::string& colour_text) {
  GdkRGBA colour;
  if (!parse_colour(colour_text, colour)) return;
  const std::string name = "dasompan-window-" + label_;
  gtk_widget_set_name(GTK_WIDGET(window_), name.c_str());
  GObjectPtr<GtkCssProvider> provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  GCharPtr css(gdk_rgba_to_string(&colour));
  const std::string rule = "#" + name + " { background-color: " + css.get() + "; }";
  gtk_css_provider_load_from_data(provider.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                 GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (view_ != nullptr) webkit_web_view_set_background_color(view_, &colour);
}

std::string ShellWindow::document_uri() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

void ShellWindow::minimize() { gtk_window_iconify(window_); }

void ShellWindow::unminimize() { gtk_window_deiconify(window_); }

void ShellWindow::toggle_maximize() {
  if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
  else gtk_window_maximize(window_);
}

bool ShellWindow::is_maximized() const { return gtk_window_is_maximized(window_); }

bool ShellWindow::is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)); }

void ShellWindow::close() { gtk_window_close(window_); }

void ShellWindow::show() { gtk_widget_show(GTK_WIDGET(window_)); }

void ShellWindow::focus() {
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present_with_time(window_, server_time(window_));
}

void ShellWindow::start_dragging() {
  if (last_press_ == nullptr) return;
  gtk_window_begin_move_drag(window_, static_cast<gint>(last_press_->button), static_cast<gint>(last_press_->x_root),
                             static_cast<gint>(last_press_->y_root), last_press_->time);
}

Point ShellWindow::outer_position() const {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk_window != nullptr) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    return {frame.x * scale, frame.y * scale};
  }
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  return {x * scale, y * scale};
}

Size ShellWindow::outer_size() const {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk_window != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    return {frame.width * scale, frame.height * scale};
  }
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  return {width * scale, height * scale};
}

double ShellWindow::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }

void ShellWindow::push_event(std::string_view event, std::string_view payload_json) {
  if (!granted_) return;
  const std::string message = "{\"event\":" + nlohmann::json(std::string(event)).dump() +
                              ",\"payload\":" + std::string(payload_json) + "}";
  const std::string script = "window.__dasompanPush(" + nlohmann::json(message).dump() + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, kRelayWorld, nullptr, nullptr, nullptr, nullptr);
}

void ShellWindow::evaluate(std::string body, std::function<void(bool ok, std::string result)> done) {
  struct Call {
    GObjectPtr<WebKitWebView> view;
    std::function<void(bool, std::string)> done;
  };
  auto* call = new Call{GObjectPtr<WebKitWebView>::share(view_), std::move(done)};
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        ErrorPtr error;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, error.out());
        if (value == nullptr) {
          call->done(false, error.message());
          return;
        }
        GObjectPtr<JSCValue> owned = GObjectPtr<JSCValue>::adopt(value);
        if (jsc_value_is_undefined(value)) {
          call->done(true, "null");
          return;
        }
        GCharPtr json(jsc_value_to_json(value, 0));
        call->done(true, json.get());
      },
      call);
}

gboolean ShellWindow::on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer self) {
  auto* window = static_cast<ShellWindow*>(self);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  // The relay hands over the call as the object it parsed from the page's
  // JSON text; reading it directly spares a second parse of large arguments.
  const nlohmann::json call = jsc_value_is_object(value) ? json_from_js_value(value)
                                                         : nlohmann::json(nlohmann::json::value_t::discarded);
  window->backend_.delegate().on_call(*window, call,
                                      [pending](bool ok, std::string result) { pending->answer(ok, result); });
  return TRUE;
}

gboolean ShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer self) {
  auto* window = static_cast<ShellWindow*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;

  // Every navigation, of the top frame and of frames inside it, is the
  // application's to allow: a granted window must not show an outside page,
  // which would inherit its right to call the host, and an outside page must
  // not show the board's documents.
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (window->backend_.delegate().may_show(*window, uri != nullptr ? uri : "")) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* ShellWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // window.open opens nothing; web pages open through the bridge only
}

bool ShellWindow::resize_edge_at(double x, double y, GdkWindowEdge& edge) const {
  if (!resizable_frameless_ || gtk_window_is_maximized(window_)) return false;
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
  const int height = gtk_widget_get_allocated_height(GTK_WIDGET(view_));
  const bool left = x < kResizeBorder, right = x >= width - kResizeBorder;
  const bool top = y < kResizeBorder, bottom = y >= height - kResizeBorder;
  if (top && left) edge = GDK_WINDOW_EDGE_NORTH_WEST;
  else if (top && right) edge = GDK_WINDOW_EDGE_NORTH_EAST;
  else if (bottom && left) edge = GDK_WINDOW_EDGE_SOUTH_WEST;
  else if (bottom && right) edge = GDK_WINDOW_EDGE_SOUTH_EAST;
  else if (top) edge = GDK_WINDOW_EDGE_NORTH;
  else if (bottom) edge = GDK_WINDOW_EDGE_SOUTH;
  else if (left) edge = GDK_WINDOW_EDGE_WEST;
  else if (right) edge = GDK_WINDOW_EDGE_EAST;
  else return false;
  return true;
}

gboolean ShellWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<ShellWindow*>(self);
  // A frameless window has no border to grab, so the outermost pixels of the
  // web view resize it.
  GdkWindowEdge edge;
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY &&
      window->resize_edge_at(event->x, event->y, edge)) {
    gtk_window_begin_resize_drag(window->window_, edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
  }
  // Remembered for a drag that the document asks for in answer to this press.
  if (window->last_press_ != nullptr) gdk_event_free(reinterpret_cast<GdkEvent*>(window->last_press_));
  window->last_press_ = reinterpret_cast<GdkEventButton*>(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
  return FALSE;
}

gboolean ShellWindow::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* window = static_cast<ShellWindow*>(self);
  if (!window->resizable_frameless_) return FALSE;
  GdkWindowEdge edge;
  if (!window->resize_edge_at(event->x, event->y, edge)) return FALSE;
  static constexpr const char* kCursorNames[] = {"nw-resize", "n-resize", "ne-resize", "w-resize",
                                                 "e-resize",  "sw-resize", "s-resize", "se-resize"};
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GObjectPtr<GdkCursor> cursor = GObjectPtr<GdkCursor>::adopt(
      gdk_cursor_new_from_name(gtk_widget_get_display(widget), kCursorNames[static_cast<int>(edge)]));
  if (gdk_window != nullptr) gdk_window_set_cursor(gdk_window, cursor.get());
  return TRUE;  // the page resets its own cursor on the next move inside
}

void ShellWindow::on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
  auto* window = static_cast<ShellWindow*>(self);
  if (allocation->width == window->last_width_ && allocation->height == window->last_height_) return;
  window->last_width_ = allocation->width;
  window->last_height_ = allocation->height;
  window->push_event("dasompan-shell:resized", "null");
}

bool ShellWindow::show_failed_load_page(const char* failing_uri, LoadFailure failure) {
  const std::string address = failing_uri != nullptr ? failing_uri : "";
  const std::optional<std::string> page = backend_.delegate().page_for_failed_load(*this, address, failure);
  if (!page) return false;
  // Shown under the failed address: the window still names the page it
  // tried, and a reload or the page's own link tries it again.
  webkit_web_view_load_alternate_html(view_, page->c_str(), address.c_str(), nullptr);
  return true;
}

gboolean ShellWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                     gpointer self) {
  if (error == nullptr || is_given_up(error)) return FALSE;
  return static_cast<ShellWindow*>(self)->show_failed_load_page(failing_uri, load_failure_of(error));
}

// Without this handler the engine reports an untrusted certificate as an
// ordinary failed load; handled here, the teacher is told it was about safety.
gboolean ShellWindow::on_load_failed_with_tls_errors(WebKitWebView*, gchar* failing_uri, GTlsCertificate*,
                                                     GTlsCertificateFlags, gpointer self) {
  return static_cast<ShellWindow*>(self)->show_failed_load_page(failing_uri, LoadFailure::Insecure);
}

void ShellWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                            gpointer self) {
  // The board stays up for weeks: a crashed or killed page comes back by
  // itself instead of leaving an empty window in front of the class, unless
  // it keeps crashing (the application decides what happens then).
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* window = static_cast<ShellWindow*>(self);
  window->page_gone_ = true;
  if (!window->backend_.delegate().reload_after_crash(*window)) return;
  window->page_gone_ = false;
  webkit_web_view_reload(view);
}

void ShellWindow::run_close_time_handlers(std::function<void(bool window_gone)> answered) {
  auto* held = new std::function<void(bool)>(std::move(answered));
  webkit_web_view_evaluate_javascript(
      view_, kCloseTimeScript, -1, nullptr, nullptr, close_cancellable_.get(),
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> answered(static_cast<std::function<void(bool)>*>(data));
        ErrorPtr error;
        GObjectPtr<JSCValue> value = GObjectPtr<JSCValue>::adopt(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
        // Cancelled: the window has gone.
        (*answered)(error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED));
      },
      held);
}

// The window manager's close (Alt+F4, the taskbar) would otherwise tear the
// page down at once, and WebKit's own before-unload round gives the page only
// a few milliseconds before it closes anyway: too short for a save of a large
// board on a busy machine. So the page's close-time handlers are run first,
// as a script: they commit the edit in progress and send its save, and that
// message leaves the page before the script's answer does, so when the answer
// arrives the host has already queued the write (which holds the process
// until it is done). Then the window goes. A page that hangs must not keep
// the window open, and a page that died has nothing to say.
gboolean ShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<ShellWindow*>(self);
  if (window->page_gone_) return FALSE;
  if (window->closing_) return TRUE;
  window->closing_ = true;
  window->close_timeout_ = g_timeout_add(kCloseGraceMs, on_close_overdue, window);
  window->run_close_time_handlers([window](bool window_gone) {
    if (!window_gone) gtk_widget_destroy(GTK_WIDGET(window->window_));
  });
  return TRUE;
}

gboolean ShellWindow::on_close_overdue(gpointer self) {
  auto* window = static_cast<ShellWindow*>(self);
  window->close_timeout_ = 0;
  gtk_widget_destroy(GTK_WIDGET(window->window_));
  return G_SOURCE_REMOVE;
}

void ShellWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<ShellWindow*>(self);
  window->backend_.forget(window);
  delete window;
}

}  // namespace dasompan::backend::gtk
