#pragma once

namespace dasompan::backend::gtk {

// Makes the application's icon, in every size it is drawn in, the default
// icon of every window the program opens, dialogs included. The pictures are
// compiled in: the icon shows as well when the board runs from the build
// tree, where no icon theme knows it. Called once, before the first window.
void set_default_window_icons();

}  // namespace dasompan::backend::gtk
