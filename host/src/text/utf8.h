#pragma once

#include <string>
#include <string_view>

namespace dasompan::text {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Replaces every byte sequence that is not valid UTF-8 with U+FFFD, so that
// file names from the file system can be handed to a document as text.
std::string repair_utf8(std::string_view bytes);

}  // namespace dasompan::text
