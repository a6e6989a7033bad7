/*
 * Checks is_valid_utf8 and repair_utf8 together. One table of named byte strings, kValidityCases,
 * fixes which inputs the validator accepts and also drives two repair tests: valid rows must come
 * back byte for byte, and broken rows must come back valid with kReplacement somewhere in them.
 * Further cases pin the exact repair output, make sure a cut-off sequence does not eat the
 * character after it, and run random bytes through repair to check that the result is valid and
 * that a second repair leaves it alone.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;
using dasompan::text::is_valid_utf8;
using dasompan::text::repair_utf8;

// What repair_utf8 puts in place of rejected bytes; the tests only look for it with find, checking
// that it appears and at which offset.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One row of kValidityCases. bytes is built with the sv suffix, so rows holding a NUL byte keep
// their full length; name goes to SCOPED_TRACE so that a failing row is named in the output.
struct ValidityCase {
  const char* name;
  std::string_view bytes;
  bool valid;
};

// The settings file and every file name handed to a document go through this
// check, so both sides of each boundary are listed.
const ValidityCase kValidityCases[] = {
    {"empty", ""sv, true},
    {"ascii", "{\"board\":[1,2,3]}"sv, true},
    {"embedded NUL", "a\0b"sv, true},
    {"korean", "다솜판"sv, true},
    {"four-byte emoji", "\xF0\x9F\x98\x80"sv, true},
    {"mixed scripts", "시간표 ⏰ timetable 😀"sv, true},
    {"U+0080, smallest two-byte", "\xC2\x80"sv, true},
    {"U+07FF, largest two-byte", "\xDF\xBF"sv, true},
    {"U+0800, smallest three-byte", "\xE0\xA0\x80"sv, true},
    {"U+D7FF, just below the surrogates", "\xED\x9F\xBF"sv, true},
    {"U+E000, just above the surrogates", "\xEE\x80\x80"sv, true},
    {"U+FFFF", "\xEF\xBF\xBF"sv, true},
    {"U+10000, smallest four-byte", "\xF0\x90\x80\x80"sv, true},
    {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF"sv, true},
    {"byte-order mark", "\xEF\xBB\xBF{}"sv, true},

    {"overlong slash", "\xC0\xAF"sv, false},
    {"overlong two-byte with C1", "\xC1\xBF"sv, false},
    {"overlong three-byte", "\xE0\x9F\xBF"sv, false},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF"sv, false},
    {"high surrogate", "\xED\xA0\x80"sv, false},
    {"low surrogate", "\xED\xBF\xBF"sv, false},
    {"above U+10FFFF", "\xF4\x90\x80\x80"sv, false},
    {"lead byte F5", "\xF5\x80\x80\x80"sv, false},
    {"byte FE", "\xFE"sv, false},
    {"byte FF", "\xFF"sv, false},
    {"lone continuation byte", "\x80"sv, false},
    {"continuation byte after ascii", "abc\xBF"sv, false},
    {"truncated two-byte at end", "ab\xC3"sv, false},
    {"truncated three-byte at end", "\xEB\x8B"sv, false},
    {"truncated four-byte at end", "\xF0\x9F\x98"sv, false},
    {"truncated three-byte before ascii", "\xEB\x8Bx"sv, false},
    {"korean with its last byte cut", "다솜\xED\x8C"sv, false},
    {"EUC-KR bytes of 한글", "\xC7\xD1\xB1\xDB"sv, false},
    {"valid text followed by latin-1", "board: caf\xE9"sv, false},
};

TEST(Utf8Validity, ClassifiesEachCase) {
  for (const ValidityCase& c : kValidityCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  }
}

TEST(Utf8Repair, KeepsValidTextUnchanged) {
  for (const ValidityCase& c : kValidityCases) {
    if (!c.valid) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(repair_utf8(c.bytes), std::string(c.bytes));
  }
}

// Checks only that some replacement appears, not how many or where; exact outputs are pinned in
// the next test.
TEST(Utf8Repair, ResultIsAlwaysValidAndDiffersOnlyWhereInputWasBroken) {
  for (const ValidityCase& c : kValidityCases) {
    if (c.valid) continue;
    SCOPED_TRACE(c.name);
    const std::string repaired = repair_utf8(c.bytes);
    EXPECT_TRUE(is_valid_utf8(repaired));
    EXPECT_NE(repaired.find(kReplacement), std::string::npos);
  }
}

struct RepairCase {
  const char* name;
  std::string_view bytes;
  std::string_view expected;
};

// In these rows each rejected byte becomes one replacement: the two-byte overlong slash gives two,
// the three-byte surrogate three, and the four-byte sequence above the last code point four. The
// slashes, Korean letters and emoji around them are copied unchanged.
TEST(Utf8Repair, ReplacesBrokenBytesAndKeepsTheTextAroundThem) {
  const RepairCase cases[] = {
      {"lone continuation byte", "a\x80z"sv, "a\xEF\xBF\xBDz"sv},
      {"latin-1 file name", "caf\xE9.json"sv, "caf\xEF\xBF\xBD.json"sv},
      {"overlong slash", "/\xC0\xAF/"sv, "/\xEF\xBF\xBD\xEF\xBF\xBD/"sv},
      {"surrogate", "\xED\xA0\x80"sv, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
      {"above U+10FFFF", "\xF4\x90\x80\x80"sv,
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
      {"broken byte between korean", "다\xFF솜"sv, "다\xEF\xBF\xBD솜"sv},
      {"emoji after broken byte", "\xFE\xF0\x9F\x98\x80"sv, "\xEF\xBF\xBD\xF0\x9F\x98\x80"sv},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(repair_utf8(c.bytes), std::string(c.expected));
  }
}

TEST(Utf8Repair, TruncatedSequenceDoesNotSwallowTheNextCharacter) {
  // A cut-off lead byte must not take the following valid character with it.
  const RepairCase cases[] = {
      {"three-byte cut before ascii", "\xEB\x8Bx"sv, "x"sv},
      {"four-byte cut before korean", "\xF0\x9F\x98다"sv, "다"sv},
      {"two-byte cut before emoji", "\xC3\xF0\x9F\x98\x80"sv, "\xF0\x9F\x98\x80"sv},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string repaired = repair_utf8(c.bytes);
    EXPECT_TRUE(is_valid_utf8(repaired));
    // Only the tail is compared, and the first replacement must sit at offset 0, so the number of
    // replacements the cut sequence becomes is left open; the ASSERT keeps substr from running on
    // a shorter result.
    ASSERT_GE(repaired.size(), c.expected.size());
    EXPECT_EQ(repaired.substr(repaired.size() - c.expected.size()), std::string(c.expected));
    EXPECT_EQ(repaired.find(kReplacement), 0u);
  }
}

TEST(Utf8Repair, RandomBytesAlwaysComeOutValidAndRepairIsStable) {
  // A fresh seed each run, printed through SCOPED_TRACE on failure, so a failing round can be
  // replayed by setting seed to that number; lengths start at 0, so the empty string is included.
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 64);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(static_cast<std::size_t>(length(random)), '\0');
    for (char& b : bytes) b = static_cast<char>(byte(random));
    const std::string repaired = repair_utf8(bytes);
    ASSERT_TRUE(is_valid_utf8(repaired)) << "round " << round;
    // Repair must be stable: repairing its own output changes nothing.
    ASSERT_EQ(repair_utf8(repaired), repaired) << "round " << round;
    // Random bytes are seldom valid UTF-8, but when they are, they must pass through untouched.
    if (is_valid_utf8(bytes)) {
      ASSERT_EQ(repaired, bytes) << "round " << round;
    }
  }
}

}  // namespace
