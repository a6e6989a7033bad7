#pragma once

#include "backend/backend.h"
#include "backend/gtk/gobject_ptr.h"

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
  void save_dialog(const SaveDialogSpec& spec,
                   std::function<void(std::optional<std::filesystem::path>)> chosen) override;
  void hold() override;
  void release() override;
  void post_to_main(std::function<void()> task) override;
  std::filesystem::path user_data_folder() const override;

  // Used by the windows.
  Delegate& delegate() { return *delegate_; }
  WebKitWebContext* web_context();
  void forget(ShellWindow* window);

 private:
  static gint on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer self);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  bool take_instance_lock();

  std::string application_id_;
  Delegate* delegate_ = nullptr;
  GtkApplication* application_ = nullptr;
  GObjectPtr<WebKitWebContext> context_;
  std::map<std::string, ShellWindow*, std::less<>> windows_;  // owned; deleted when GTK destroys them
  bool started_ = false;
  int instance_lock_ = -1;
};

}  // namespace dasompan::backend::gtk
