#include "backend/gtk/host_without_gl.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace dasompan::backend::gtk {
namespace {

// Sets a variable for the length of one call and puts back what was there,
// so that nothing the host starts later (the web processes, a browser for a
// web-page tile) inherits it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = g_getenv(name)) previous_ = old;
    g_setenv(name, value, TRUE);
  }
  ~ScopedEnvironment() {
    if (previous_) {
      g_setenv(name_, previous_->c_str(), TRUE);
    } else {
      g_unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace

bool init_gtk_without_gl(int* argc, char*** argv) {
  // GDK reads this once, in gtk_init; without it, opening the display asks
  // the GL driver which visuals suit GL.
  ScopedEnvironment no_gl("GDK_GL", "disable");
  return gtk_init_check(argc, argv) != FALSE;
}

void settle_web_view_display_without_gl() {
  // WebKit opens its shared EGL display once per process, when its first
  // settings object is made. With an empty vendor list the EGL loader finds
  // no driver and WebKit carries on without GL here, which this host never
  // uses (hardware acceleration is off); its web processes are started later
  // with the environment put back, and open their own display as before.
  ScopedEnvironment no_vendors("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null");
  g_object_unref(webkit_settings_new());
}

}  // namespace dasompan::backend::gtk
