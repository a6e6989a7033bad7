/*
 * Drives DocumentPieces::expand with a sequence of wire texts per case, checking each result
 * against the expected document or a refusal. A marked wire text gives a text as \x01 id \x01 text
 * \x01, which is inlined and stored under the id. A NUL-wrapped id names a text given earlier.
 * Texts not named by the latest accepted document are forgotten, while a refused document leaves
 * the stored texts as they were. Ids must be non-empty decimal digits, with ten refused.
 */
#include "commands/document_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dasompan::commands::DocumentPieces;

// Wire texts as the page writes them.
std::string pieced(const std::string& body) { return std::string(1, DocumentPieces::kPiecedMark) + body; }
// Builds a gives-text piece: the id and text between \x01 delimiters.
std::string give(const std::string& id, const std::string& text) { return "\x01" + id + "\x01" + text + "\x01"; }
// Builds a names-text piece; std::string(1, '\0') is needed because a "\0" literal would end the C
// string.
std::string name(const std::string& id) { return std::string(1, '\0') + id + std::string(1, '\0'); }

// These are two distinct texts to pass by id; only their difference matters to the cases.
const std::string kPicture = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==";
const std::string kOther = "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD";

// One wire text fed to expand, with the expected outcome.
struct Step {
  std::string wire;
  bool ok;
  std::string document;  // when ok
};

// One named sequence of steps, all sharing one DocumentPieces.
struct Case {
  const char* what;
  std::vector<Step> steps;
};

class Pieces : public ::testing::TestWithParam<Case> {};

TEST_P(Pieces, ExpandEachDocumentInTurn) {
  // One instance serves all the steps of a case, so texts given in one step are there for the
  // next.
  DocumentPieces pieces;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    const DocumentPieces::Expanded result = pieces.expand(step.wire);
    ASSERT_EQ(result.ok, step.ok) << GetParam().what << ", document " << index;
    if (step.ok) EXPECT_EQ(result.document, step.document) << GetParam().what << ", document " << index;
    else EXPECT_FALSE(result.error.empty());
    ++index;
  }
}

// These are the expected expansions of the two steps in the "given once" case.
const std::string kDoc1 = "{\"a\":\"" + kPicture + "\",\"t\":\"가\"}";
const std::string kDoc2 = "{\"a\":\"" + kPicture + "\",\"t\":\"가나\"}";

// The fourth case shows forgetting: the second document names only id 2, so id 1 is dropped and
// naming it in the third document is refused. In the first case the explicit length of 11 keeps
// the embedded NUL, and the unmarked text comes back unchanged. Test names are "case" plus the
// index.
INSTANTIATE_TEST_SUITE_P(
    Documents, Pieces,
    ::testing::Values(
        Case{"a document without the mark is taken as it is, control characters and all",
             {{std::string("{\"a\":1}\x01\x00x", 11), true, std::string("{\"a\":1}\x01\x00x", 11)}, {"", true, ""}}},
        Case{"given once, named by the next document",
             {{pieced("{\"a\":\"" + give("1", kPicture) + "\",\"t\":\"가\"}"), true, kDoc1},
              {pieced("{\"a\":\"" + name("1") + "\",\"t\":\"가나\"}"), true, kDoc2}}},
        Case{"named twice in the document that gives it",
             {{pieced("[\"" + give("7", kPicture) + "\",\"" + name("7") + "\"]"), true,
               "[\"" + kPicture + "\",\"" + kPicture + "\"]"}}},
        Case{"a text not named by the latest document is forgotten",
             {{pieced("[\"" + give("1", kPicture) + "\",\"" + give("2", kOther) + "\"]"), true,
               "[\"" + kPicture + "\",\"" + kOther + "\"]"},
              {pieced("[\"" + name("2") + "\"]"), true, "[\"" + kOther + "\"]"},
              {pieced("[\"" + name("1") + "\"]"), false, ""}}},
        Case{"a refused document leaves what the one before gave",
             {{pieced("[\"" + give("1", kPicture) + "\"]"), true, "[\"" + kPicture + "\"]"},
              {pieced("[\"" + name("9") + "\"]"), false, ""},
              {pieced("[\"" + name("1") + "\"]"), true, "[\"" + kPicture + "\"]"}}},
        Case{"a name never given", {{pieced("[\"" + name("3") + "\"]"), false, ""}}},
        Case{"a given text that never ends", {{pieced("[\"\x01" "1\x01" + kPicture), false, ""}}},
        Case{"a name that never ends", {{pieced(std::string("[\"\0" "12", 5)), false, ""}}},
        Case{"an id that is no number", {{pieced("[\"" + give("a1", kPicture) + "\"]"), false, ""}}},
        Case{"an empty id", {{pieced("[\"" + give("", kPicture) + "\"]"), false, ""}}},
        Case{"an id of ten digits", {{pieced("[\"" + give("1234567890", kPicture) + "\"]"), false, ""}}},
        Case{"a second mark inside the document", {{pieced("[\"\x02\"]"), false, ""}}},
        Case{"a name inside a given text", {{pieced("[\"" + give("1", "ab" + name("1")) + "\"]"), false, ""}}},
        Case{"a redefinition replaces the text",
             {{pieced("[\"" + give("1", kPicture) + "\"]"), true, "[\"" + kPicture + "\"]"},
              {pieced("[\"" + give("1", kOther) + "\"]"), true, "[\"" + kOther + "\"]"},
              {pieced("[\"" + name("1") + "\"]"), true, "[\"" + kOther + "\"]"}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
