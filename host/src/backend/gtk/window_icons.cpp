#include "backend/gtk/window_icons.h"

#include "backend/gtk/gobject_ptr.h"
#include "window_icons_data.h"

#include <gtk/gtk.h>

#include <vector>

namespace dasompan::backend::gtk {
namespace {

GObjectPtr<GdkPixbuf> decode(std::span<const unsigned char> png) {
  GObjectPtr<GdkPixbufLoader> loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return {};
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
  // Closed in any case: a loader that is dropped open complains on the terminal.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (!written || !closed) return {};
  return GObjectPtr<GdkPixbuf>::share(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

}  // namespace

void set_default_window_icons() {
  // A size that cannot be read is left out; the window manager scales another.
  std::vector<GObjectPtr<GdkPixbuf>> pictures;
  GList* list = nullptr;
  for (std::span<const unsigned char> png : kWindowIcons) {
    GObjectPtr<GdkPixbuf> picture = decode(png);
    if (!picture) continue;
    list = g_list_append(list, picture.get());
    pictures.push_back(std::move(picture));
  }
  if (list == nullptr) return;
  gtk_window_set_default_icon_list(list);  // keeps references of its own
  g_list_free(list);
}

}  // namespace dasompan::backend::gtk
