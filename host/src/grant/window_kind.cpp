/*
 * Maps a window label to its kind: "main" only as a whole label, the other two by case-sensitive
 * prefix.
 */
#include "grant/window_kind.h"

namespace dasompan::grant {

WindowKind kind_of(std::string_view label) {
  if (label == "main") return WindowKind::Board;
  if (label.starts_with("timer")) return WindowKind::Timer;
  if (label.starts_with("web_")) return WindowKind::WebPage;
  return WindowKind::Unknown;
}

}  // namespace dasompan::grant
