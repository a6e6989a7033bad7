#pragma once

#include "backend/backend.h"
#include "backend/gtk/gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace dasompan::backend::gtk {

class GtkBackend;

// One top-level window with its web view. Lives until GTK destroys the
// window; then it removes itself from the backend and deletes itself.
class ShellWindow final : public Window {
 public:
  ShellWindow(GtkBackend& backend, GtkApplication* application, const WindowSpec& spec);
  ~ShellWindow() override;

  const std::string& label() const override { return label_; }
  std::string document_uri() const override;
  void minimize() override;
  void unminimize() override;
  void toggle_maximize() override;
  bool is_maximized() const override;
  bool is_visible() const override;
  void close() override;
  void show() override;
  void focus() override;
  void start_dragging() override;
  Point outer_position() const override;
  Size outer_size() const override;
  double scale_factor() const override;
  void push_event(std::string_view event, std::string_view payload_json) override;
  void evaluate(std::string body, std::function<void(bool ok, std::string result)> done) override;

  // Whether the page can still be asked to store what it holds: a granted
  // window whose page has not died for good.
  bool page_answers() const { return granted_ && !page_gone_; }
  // Runs the page's close-time handlers (the board commits the edit in
  // progress and sends its save there). `answered` is called once the page
  // has answered or failed to, and with true instead when the window went
  // first.
  void run_close_time_handlers(std::function<void(bool window_gone)> answered);

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  bool always_on_top() const { return always_on_top_; }

 private:
  WebKitUserContentManager* make_content_manager();
  WebKitWebView* make_web_view(WebKitUserContentManager* content);
  void apply_background(const std::string& colour);

  static gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error, gpointer self);
  static gboolean on_load_failed_with_tls_errors(WebKitWebView*, gchar* failing_uri, GTlsCertificate*,
                                                 GTlsCertificateFlags, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_close_overdue(gpointer self);

  bool resize_edge_at(double x, double y, GdkWindowEdge& edge) const;
  // Shows the application's page for a failed load, if it has one; answers
  // whether it did.
  bool show_failed_load_page(const char* failing_uri, LoadFailure failure);

  GtkBackend& backend_;
  std::string label_;
  bool granted_;
  bool resizable_frameless_;
  bool always_on_top_;
  GtkWindow* window_ = nullptr;   // owned by GTK
  WebKitWebView* view_ = nullptr; // owned by the window
  GdkEventButton* last_press_ = nullptr;
  int last_width_ = -1;
  int last_height_ = -1;
  // Set once the page of a granted window has been asked to close; the
  // window goes when the page agrees or when it has not answered in time.
  bool closing_ = false;
  // Set when the page died and is not loaded again: nothing is left to ask.
  bool page_gone_ = false;
  guint close_timeout_ = 0;
  GObjectPtr<GCancellable> close_cancellable_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
};

}  // namespace dasompan::backend::gtk
