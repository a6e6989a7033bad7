/*
 * Rebuilds the whole board document from the pieced form the page sends, and keeps named texts
 * between calls. expand copies the plain runs between control marks and, at each id, recalls or
 * records a text; any malformed mark returns the fixed error and keeps nothing new.
 */
#include "commands/document_pieces.h"

#include <utility>

namespace dasompan::commands {

namespace {

constexpr char kReference = '\x00';
constexpr char kDefinition = '\x01';
// An id is one to nine ASCII digits; a longer id or one with other characters is malformed.
constexpr std::size_t kLongestId = 9;

// The board is never told the details: any of these means the page and the
// host disagree, and the page answers it by sending the whole document.
constexpr const char* kBrokenError = "보드 내용을 저장하지 못했습니다. 다시 저장합니다.";

bool is_id(std::string_view text) {
  if (text.empty() || text.size() > kLongestId) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

DocumentPieces::Expanded DocumentPieces::expand(std::string_view wire) {
  if (wire.empty() || wire.front() != kPiecedMark) return Expanded{true, std::string(wire), {}};

  std::unordered_map<std::string, std::string> kept;
  std::string document;
  document.reserve(wire.size());
  auto broken = [] { return Expanded{false, {}, kBrokenError}; };

  std::size_t at = 1;
  while (at < wire.size()) {
    // \x02 is searched for as well, so a stray mark inside the body is caught as malformed below.
    const std::size_t mark = wire.find_first_of(std::string_view("\x00\x01\x02", 3), at);
    if (mark == std::string_view::npos) {
      document.append(wire.substr(at));
      break;
    }
    document.append(wire.substr(at, mark - at));
    const char kind = wire[mark];
    if (kind != kReference && kind != kDefinition) return broken();
    const std::size_t id_end = wire.find(kind, mark + 1);
    if (id_end == std::string_view::npos) return broken();
    std::string id(wire.substr(mark + 1, id_end - mark - 1));
    if (!is_id(id)) return broken();

    if (kind == kReference) {
      // Given earlier in this document, or by the one before it.
      auto found = kept.find(id);
      if (found == kept.end()) {
        auto earlier = pieces_.find(id);
        if (earlier == pieces_.end()) return broken();
        // Copied into kept so it is still known after this document replaces pieces_.
        found = kept.emplace(id, earlier->second).first;
      }
      document.append(found->second);
      at = id_end + 1;
    } else {
      const std::size_t text_end = wire.find(kDefinition, id_end + 1);
      if (text_end == std::string_view::npos) return broken();
      const std::string_view text = wire.substr(id_end + 1, text_end - id_end - 1);
      if (text.find_first_of(std::string_view("\x00\x02", 2)) != std::string_view::npos) return broken();
      document.append(text);
      kept[id] = std::string(text);
      at = text_end + 1;
    }
  }
  // Reached only on success; every broken return leaves the earlier pieces in place. Example:
  // \x02a\x017\x01xy\x01\x007\x00 expands to axyxy and keeps only 7 → xy.
  pieces_ = std::move(kept);
  return Expanded{true, std::move(document), {}};
}

}  // namespace dasompan::commands
