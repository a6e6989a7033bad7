#include "grant/access_grant.h"

#include "grant/private_origin.h"
#include "grant/window_kind.h"

#include <algorithm>
#include <span>

namespace dasompan::grant {
namespace {

// Which documents a kind of window may show.
enum class Documents {
  BoardOrigin,    // any document of the private origin
  TimerDocument,  // the timer document only
  OutsidePages,   // anything but the private scheme
};

// What one kind of window may do. Kinds missing from the table may do
// nothing and show nothing.
struct KindGrant {
  WindowKind kind;
  Documents documents;
  std::span<const std::string_view> operations;
  // Whether a call may act on another window named by its label.
  bool names_other_windows;
};

// The board: its commands, its own window and the tool and web-page windows
// it opens, the events it sends to them, and the native boxes.
constexpr std::string_view kBoardOperations[] = {
    "settings_load", "settings_save", "settings_set_aside", "backup_save",
    "window.minimize", "window.toggle_maximize", "window.close", "window.is_maximized",
    "window.outer_position", "window.outer_size", "window.scale_factor", "window.show",
    "window.set_focus", "window.start_dragging",
    "window.create", "window.lookup",
    "event.emit", "event.emit_to",
    "dialog.message", "dialog.confirm",
};

// A timer runs in a window of its own and needs nothing but that window and
// the native boxes: a mistake or an injected script in it must not reach the
// board's data, open windows or speak for the board.
constexpr std::string_view kTimerOperations[] = {
    "window.minimize", "window.toggle_maximize", "window.close", "window.is_maximized",
    "window.outer_position", "window.outer_size", "window.scale_factor", "window.show",
    "window.set_focus", "window.start_dragging",
    "dialog.message", "dialog.confirm",
};

constexpr KindGrant kGrants[] = {
    {WindowKind::Board, Documents::BoardOrigin, kBoardOperations, true},
    {WindowKind::Timer, Documents::TimerDocument, kTimerOperations, false},
    {WindowKind::WebPage, Documents::OutsidePages, {}, false},
};

const KindGrant* grant_of(std::string_view label) {
  const WindowKind kind = kind_of(label);
  const auto* found =
      std::find_if(std::begin(kGrants), std::end(kGrants), [kind](const KindGrant& g) { return g.kind == kind; });
  return found != std::end(kGrants) ? found : nullptr;
}

bool is_timer_document(std::string_view uri) {
  if (!is_private_origin(uri)) return false;
  const std::string_view rest = uri.substr(kPrivateOrigin.size());
  if (!rest.starts_with(kTimerDocument)) return false;
  const std::string_view after = rest.substr(kTimerDocument.size());
  return after.empty() || after.front() == '?' || after.front() == '#';
}

bool is_private_scheme(std::string_view address) {
  if (address.size() <= kPrivateScheme.size() || address[kPrivateScheme.size()] != ':') return false;
  return std::equal(kPrivateScheme.begin(), kPrivateScheme.end(), address.begin(), [](char expected, char c) {
    return expected == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  });
}

// Whether the document at `uri` is one the kind's grant applies to.
bool is_granted_document(Documents documents, std::string_view uri) {
  switch (documents) {
    case Documents::BoardOrigin: return is_private_origin(uri);
    case Documents::TimerDocument: return is_timer_document(uri);
    case Documents::OutsidePages: return false;
  }
  return false;
}

}  // namespace

bool is_granted_window(std::string_view label) {
  const KindGrant* grant = grant_of(label);
  return grant != nullptr && !grant->operations.empty();
}

bool may_show(std::string_view window_label, std::string_view address) {
  const KindGrant* grant = grant_of(window_label);
  if (grant == nullptr) return false;
  switch (grant->documents) {
    case Documents::BoardOrigin:
      // Empty frames are harmless: their documents get no interface.
      return is_private_origin(address) || address == "about:blank" || address == "about:srcdoc";
    case Documents::TimerDocument: return is_timer_document(address);
    // An outside page must never show a board document: it would share the
    // board's storage, and could frame or load the board's scripts.
    case Documents::OutsidePages: return !is_private_scheme(address);
  }
  return false;
}

Verdict check_access(std::string_view window_label, std::string_view document_uri, std::string_view operation,
                     std::string_view named_window) {
  const KindGrant* grant = grant_of(window_label);
  if (grant == nullptr || grant->operations.empty()) return Verdict::WindowOutsideGrant;
  if (!is_granted_document(grant->documents, document_uri)) return Verdict::ForeignDocument;
  if (std::find(grant->operations.begin(), grant->operations.end(), operation) == grant->operations.end()) {
    return Verdict::OperationNotGranted;
  }
  if (!named_window.empty() && named_window != window_label && !grant->names_other_windows) {
    return Verdict::OtherWindowNotGranted;
  }
  return Verdict::Allowed;
}

std::string refusal_text(Verdict verdict, std::string_view operation) {
  const std::string op(operation);
  switch (verdict) {
    case Verdict::Allowed: return {};
    case Verdict::WindowOutsideGrant: return op + " not allowed: this window has no access to the host";
    case Verdict::ForeignDocument: return op + " not allowed: the calling document is not one this window may show";
    case Verdict::OperationNotGranted: return op + " not allowed";
    case Verdict::OtherWindowNotGranted: return op + " not allowed: this window may act only on itself";
  }
  return op + " not allowed";
}

}  // namespace dasompan::grant
