#pragma once

namespace dasompan::backend::gtk {

// The board's web views are painted by the web process on the CPU, so the
// host's own process never draws with GL. GTK and WebKit would still each
// open a GL driver in it at start (on machines without a graphics card that
// is Mesa's software rasteriser and LLVM: about 28 MiB and a third of a
// second before the first window). These two calls keep them from doing so.

// gtk_init_check with GTK's GL support switched off for this process.
bool init_gtk_without_gl(int* argc, char*** argv);

// Settles WebKit's process-wide display in this process without an EGL
// driver. Call before the first web view; the web processes started later
// find their drivers as usual.
void settle_web_view_display_without_gl();

}  // namespace dasompan::backend::gtk
