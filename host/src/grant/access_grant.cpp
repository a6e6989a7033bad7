#include "grant/access_grant.h"

#include "grant/private_origin.h"
#include "grant/window_kind.h"

#include <algorithm>

namespace dasompan::grant {
namespace {

// Which documents a kind of window may show.
enum class Documents {
  BoardOrigin,    // any document of the private origin
  TimerDocument,  // the timer document only
  OutsidePages,   // anything but the private scheme
};

// What one kind of window may do. Kinds missing from the table may do
// nothing and show nothing. Which operation a kind may call is the table of
// page operations' to say (kOperations in app/application.cpp); this one says which
// documents a kind shows and whether it gets the scripting interface at all.
struct KindGrant {
  WindowKind kind;
  Documents documents;
  // Whether its documents get the scripting interface and the application's events.
  bool scripting;
  // Whether a call may act on another window named by its label: the board
  // shows and focuses the tool and web-page windows it opens; a timer, in a
  // window of its own, must not reach the board or speak for it.
  bool names_other_windows;
};

constexpr KindGrant kGrants[] = {
    {WindowKind::Board, Documents::BoardOrigin, true, true},
    {WindowKind::Timer, Documents::TimerDocument, true, false},
    {WindowKind::WebPage, Documents::OutsidePages, false, false},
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
  return grant != nullptr && grant->scripting;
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

Verdict check_access(std::string_view window_label, std::string_view document_uri, Kinds callers,
                     std::string_view named_window) {
  const KindGrant* grant = grant_of(window_label);
  if (grant == nullptr || !grant->scripting) return Verdict::WindowOutsideGrant;
  if (!is_granted_document(grant->documents, document_uri)) return Verdict::ForeignDocument;
  if (!callers.contains(grant->kind)) return Verdict::OperationNotGranted;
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
