#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace dasompan::commands {

// Long texts of the board document (pictures, as data addresses) that the
// page sent once and names afterwards instead of sending them again: a
// keystroke on a board full of pictures then carries kilobytes across the
// process boundary, not megabytes, and the file still gets the whole
// document.
//
// A document in this form starts with kPiecedMark; everything else is taken
// as it is. Inside it, where a JSON string's characters would be:
//   \x01 <id> \x01 <text> \x01   the text, remembered under id from now on
//   \x00 <id> \x00               a text remembered before
// JSON text never holds these control characters raw, so they cannot be
// confused with the document's own. Only the texts given or named by the
// latest document in this form are kept, which is also what the page keeps;
// a document in the plain form changes nothing of them.
class DocumentPieces {
 public:
  static constexpr char kPiecedMark = '\x02';

  struct Expanded {
    bool ok = false;
    std::string document;  // when ok
    std::string error;     // when not
  };

  Expanded expand(std::string_view wire);

 private:
  std::unordered_map<std::string, std::string> pieces_;
};

}  // namespace dasompan::commands
