#pragma once

#include <string>
#include <string_view>

namespace dasompan::grant {

enum class Verdict { Allowed, WindowOutsideGrant, ForeignDocument, OperationNotGranted };

// Whether a window of this label receives the scripting interface at all.
bool is_granted_window(std::string_view label);

// The one check every call from a document passes, deny by default: the
// window's label, the calling document's address and the operation.
Verdict check_access(std::string_view window_label, std::string_view document_uri, std::string_view operation);

// The rejection text a refused call receives.
std::string refusal_text(Verdict verdict, std::string_view operation);

}  // namespace dasompan::grant
