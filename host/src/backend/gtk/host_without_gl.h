#pragma once

#include <optional>
#include <string>

namespace dasompan::backend::gtk {

// The board's web views are painted by the web process on the CPU, so the
// host's own process never draws with GL. GTK and WebKit would still each
// open a GL driver in it at start (on machines without a graphics card that
// is Mesa's software rasteriser and LLVM: about 28 MiB and a third of a
// second before the first window). This keeps them from doing so, through
// the switches each of them reads once per process; every switch is put back
// as it was once read, so that nothing the host starts later inherits it
// (the web processes need their driver).
class HostWithoutGl {
 public:
  // Sets the switches. Call before anything starts a thread: adding to the
  // environment is not safe while another thread may read it (putting back
  // is done in place).
  HostWithoutGl();
  ~HostWithoutGl();
  HostWithoutGl(const HostWithoutGl&) = delete;
  HostWithoutGl& operator=(const HostWithoutGl&) = delete;

  // gtk_init_check without GTK's GL support.
  bool init_gtk(int* argc, char*** argv);
  // Settles WebKit's process-wide display in this process without an EGL
  // driver. Call before the first web view.
  void settle_web_view_display();

 private:
  struct Switch {
    const char* name;
    std::optional<std::string> previous;
    bool set = false;
  };
  static void put_back(Switch& entry);

  Switch gtk_gl_{"GDK_GL", std::nullopt};
  Switch egl_vendors_{"__EGL_VENDOR_LIBRARY_FILENAMES", std::nullopt};
};

}  // namespace dasompan::backend::gtk
