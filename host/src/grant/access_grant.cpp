#include "grant/access_grant.h"

#include "grant/private_origin.h"

#include <algorithm>
#include <iterator>

namespace dasompan::grant {
namespace {

// Everything a granted document may ask of the host. Anything not listed
// here is refused.
constexpr std::string_view kGrantedOperations[] = {
    // board commands
    "settings_load", "settings_save", "settings_set_aside", "backup_save",
    // the calling window, or a window named by label (show, focus)
    "window.minimize", "window.toggle_maximize", "window.close", "window.is_maximized",
    "window.outer_position", "window.outer_size", "window.scale_factor", "window.show",
    "window.set_focus", "window.start_dragging",
    // tool and web-page windows
    "window.create", "window.lookup",
    // application-wide events
    "event.emit", "event.emit_to",
    // native boxes behind alert and confirm
    "dialog.message", "dialog.confirm",
};

}  // namespace

bool is_granted_window(std::string_view label) { return label == "main" || label.starts_with("timer"); }

Verdict check_access(std::string_view window_label, std::string_view document_uri, std::string_view operation) {
  if (!is_granted_window(window_label)) return Verdict::WindowOutsideGrant;
  if (!is_private_origin(document_uri)) return Verdict::ForeignDocument;
  if (std::find(std::begin(kGrantedOperations), std::end(kGrantedOperations), operation) ==
      std::end(kGrantedOperations)) {
    return Verdict::OperationNotGranted;
  }
  return Verdict::Allowed;
}

std::string refusal_text(Verdict verdict, std::string_view operation) {
  const std::string op(operation);
  switch (verdict) {
    case Verdict::Allowed: return {};
    case Verdict::WindowOutsideGrant: return op + " not allowed: this window has no access to the host";
    case Verdict::ForeignDocument: return op + " not allowed: the calling document is not the board's";
    case Verdict::OperationNotGranted: return op + " not allowed";
  }
  return op + " not allowed";
}

}  // namespace dasompan::grant
