#pragma once

#include "grant/window_kind.h"

#include <string>
#include <string_view>

namespace dasompan::grant {

enum class Verdict { Allowed, WindowOutsideGrant, ForeignDocument, OperationNotGranted, OtherWindowNotGranted };

// Whether a window of this label receives the scripting interface, and with
// it the application's events.
bool is_granted_window(std::string_view label);

// Whether a window of this label may show `address`, in its top frame or in
// a frame inside it.
bool may_show(std::string_view window_label, std::string_view address);

// The one check every call from a document passes, deny by default: the
// window's label, the calling document's address, the kinds of window the
// operation is for (from the table of page operations), and the label of the
// window the call names (empty when it acts on the caller).
Verdict check_access(std::string_view window_label, std::string_view document_uri, Kinds callers,
                     std::string_view named_window = {});

// The rejection text a refused call receives.
std::string refusal_text(Verdict verdict, std::string_view operation);

}  // namespace dasompan::grant
