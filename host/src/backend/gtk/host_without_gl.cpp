#include "backend/gtk/host_without_gl.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace dasompan::backend::gtk {
namespace {

void set_switch(const char* name, const char* value, std::optional<std::string>& previous) {
  if (const char* old = g_getenv(name)) previous = old;
  g_setenv(name, value, TRUE);
}

}  // namespace

HostWithoutGl::HostWithoutGl() {
  // GDK reads this in gtk_init; without it, opening the display asks the GL
  // driver which visuals suit GL.
  set_switch(gtk_gl_.name, "disable", gtk_gl_.previous);
  gtk_gl_.set = true;
  // WebKit opens its shared EGL display once per process, when its first
  // settings object is made; with no vendor listed the EGL loader finds no
  // driver, and WebKit carries on without GL in this process.
  set_switch(egl_vendors_.name, "/dev/null", egl_vendors_.previous);
  egl_vendors_.set = true;
}

HostWithoutGl::~HostWithoutGl() {
  put_back(gtk_gl_);
  put_back(egl_vendors_);
}

void HostWithoutGl::put_back(Switch& entry) {
  if (!entry.set) return;
  entry.set = false;
  if (entry.previous) {
    g_setenv(entry.name, entry.previous->c_str(), TRUE);  // the name exists: replaced in place
  } else {
    g_unsetenv(entry.name);
  }
}

bool HostWithoutGl::init_gtk(int* argc, char*** argv) {
  const bool opened = gtk_init_check(argc, argv) != FALSE;
  put_back(gtk_gl_);
  return opened;
}

void HostWithoutGl::settle_web_view_display() {
  g_object_unref(webkit_settings_new());
  put_back(egl_vendors_);
}

}  // namespace dasompan::backend::gtk
