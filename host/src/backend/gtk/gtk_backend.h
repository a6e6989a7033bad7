#pragma once

#include "backend/backend.h"
#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/host_without_gl.h"
#include "backend/gtk/session_end.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

namespace dasompan::backend::gtk {

class ShellWindow;

// The Linux platform layer: GTK 3 windows, each with a WebKitGTK web view,
// all sharing one web context whose storage persists in the application's
// own folders.
class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(std::string application_id);
  ~GtkBackend() override;

  int run(Delegate& delegate, int argc, char** argv) override;
  Window* create_window(const WindowSpec& spec) override;
  Window* find_window(std::string_view label) override;
  std::vector<Window*> windows() override;
  void message_box(Window* parent, std::string text) override;
  void confirm_box(Window* parent, std::string text, std::function<void(bool)> answer) override;
  void save_dialog(const SaveDialogSpec& spec, Destination chosen) override;
  std::vector<Rect> work_areas() const override;
  void hold() override;
  void release() override;
  void post_to_main(std::function<void()> task) override;
  std::filesystem::path user_data_folder() const override;

  // Used by the windows.
  Delegate& delegate() { return *delegate_; }
  // The context all windows share; exists from the start of run() on.
  WebKitWebContext* web_context();
  void forget(ShellWindow* window);
  // The window showing `view`, or nothing.
  ShellWindow* window_of(WebKitWebView* view);
  std::vector<ShellWindow*> shell_windows();
  // How many holds (work under way) are not yet released.
  int work_under_way() const { return work_under_way_; }

 private:
  static gint on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer self);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer self);
  static void on_download_failed(WebKitDownload* download, GError* error, gpointer self);
  bool take_instance_lock();

  // First, so that its switches are set before anything starts a thread.
  HostWithoutGl without_gl_;
  std::string application_id_;
  Delegate* delegate_ = nullptr;
  GtkApplication* application_ = nullptr;
  GObjectPtr<WebKitWebContext> context_;
  std::map<std::string, ShellWindow*, std::less<>> windows_;  // owned; deleted when GTK destroys them
  bool started_ = false;
  int instance_lock_ = -1;
  int work_under_way_ = 0;
  SessionEnd session_end_{*this};
};

}  // namespace dasompan::backend::gtk
