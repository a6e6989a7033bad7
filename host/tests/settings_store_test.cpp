/*
 * Tests a settings store that loads, saves and sets aside copies of one settings file in a folder,
 * and that locks saves after a failed load. Each case builds the store on a fresh temporary
 * folder, shapes files, links, pipes or permissions there with the helpers below, calls load,
 * save, set_aside or load_copy, and checks the returned Outcome together with the folder listing
 * and the file bytes. Calls on one store depend on their order: a failed load or an unreadable
 * set-aside makes later saves fail with the kept error, and a save compares the file with what
 * that store last read or wrote to spot changes made behind its back. Cases that need permission
 * bits to count run the store call through run_unprivileged and carry the Outcome back as JSON
 * text.
 */
#include "commands/settings_store.h"

#include "temp_folder.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using dasompan::commands::kInvalidUtf8Error;
using dasompan::commands::kSettingsKeptError;
using dasompan::commands::kSettingsSizeLimit;
using dasompan::commands::Outcome;
using dasompan::commands::SetAsideKind;
using dasompan::commands::SettingsStore;
using dasompan::testing::TempFolder;
using dasompan::testing::give_to_unprivileged;
using dasompan::testing::run_unprivileged;
using nlohmann::json;

// Reads the whole file in binary, so CR LF pairs and NUL bytes come back unchanged; it answers
// nullopt whenever the file cannot be opened, which the tests read as "no file there".
std::optional<std::string> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The empty braces make a default iterator, the end of the stream, so the string takes every
  // byte up to end of file.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates any earlier content; a failed ASSERT here only returns from this helper, so the
// calling test goes on with an unprepared file.
void put_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "could not prepare " << path;
}

// A file of `size` bytes that takes no room on the disk: all zeros, which
// are valid UTF-8, so only its size can make a load fail.
void put_sparse_file(const fs::path& path, off_t size) {
  // O_TRUNC empties any earlier file first, so the ftruncate below only ever grows it into a hole
  // that reads back as zeros.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  // Raising the size without writing leaves an unallocated region, so even the terabyte case needs
  // no disk space.
  ASSERT_EQ(::ftruncate(fd, size), 0) << std::strerror(errno);
  ::close(fd);
}

// The sorted list lets tests compare a folder with a literal vector whatever order the file system
// returns; names that start with a dot are listed too.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// lstat reports a link itself rather than its target; 0xFFFF cannot equal any masked mode, so a
// missing path always fails the comparison.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0xFFFF;
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so
  // tests compare against plain values such as 0600.
  return info.st_mode & 07777;
}

// Several megabytes of valid UTF-8 that use every sequence length, so that a
// shortened or shifted copy cannot compare equal.
std::string large_document(std::size_t approximate_size) {
  // Entries are added until the text reaches at least the requested size, so the result is larger
  // by up to one entry plus the closing bytes; with a requested size below the opening bracket's
  // length the loop never runs and the text is just the opening, an empty object and the closing.
  std::string text = "{\"widgets\":[";
  for (std::size_t i = 0; text.size() < approximate_size; ++i) {
    // The doubled backslash puts a JSON escape, a backslash and the letter n, into the text rather
    // than a newline byte.
    text += "{\"id\":" + std::to_string(i) + ",\"memo\":\"다솜판 메모 😀 ü \\n\"},";
  }
  // The last empty object follows the comma left by the final entry, so the array stays well
  // formed.
  text += "{}]}";
  return text;
}

// Compares whole byte strings without printing megabytes on a mismatch.
::testing::AssertionResult same_bytes(const std::optional<std::string>& actual, std::string_view expected) {
  // A missing file is reported apart from a content mismatch so that the message tells the two
  // cases apart.
  if (!actual) return ::testing::AssertionFailure() << "the file is missing";
  if (*actual == expected) return ::testing::AssertionSuccess();
  // When one string is a prefix of the other the loop stops at the shorter length, which becomes
  // the reported first difference.
  std::size_t at = 0;
  while (at < actual->size() && at < expected.size() && (*actual)[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "got " << actual->size() << " bytes, expected " << expected.size()
                                       << "; first difference at byte " << at;
}

// A failed or non-string outcome stops this helper before it compares; the byte comparison itself
// only records a failure and lets the test go on.
void expect_text(const Outcome& outcome, std::string_view expected) {
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_TRUE(outcome.value.is_string()) << outcome.value.type_name();
  EXPECT_TRUE(same_bytes(outcome.value.get<std::string>(), expected));
}

// The tests look for this system text inside the store's error messages instead of comparing whole
// messages, which may carry more words.
std::string system_text(int error_number) { return std::strerror(error_number); }

// Today's date as the copies are named, in the computer's time zone.
std::string today() {
  // localtime_r uses the local time zone, the same day the store puts into copy names; a case that
  // runs across midnight could see two different days.
  const std::time_t now = std::time(nullptr);
  std::tm parts {};
  ::localtime_r(&now, &parts);
  char text[16];
  // The four-digit year, two-digit month and two-digit day take ten characters plus the
  // terminator, well inside the sixteen-byte buffer.
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

// A name picker that hands out the given names in turn, so that a test can
// take every name a save could use for its temporary file.
SettingsStore::NamePicker names_from(std::vector<std::string> names) {
  // The counter lives in a shared_ptr so every copy of the returned function moves through the
  // same sequence; the modulo wraps it, so {"a","b"} hands out a, b, a, b and so on.
  auto next = std::make_shared<std::size_t>(0);
  return [names = std::move(names), next] { return names[(*next)++ % names.size()]; };
}

// ---------------------------------------------------------------------------
// Loading

TEST(SettingsStoreLoad, AnswersTheTextNullOnlyWhenThereIsNoFileAndOtherwiseTheError) {
  // One row per situation that settings.json can be in when a load starts.
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& file);
    // Exactly one of these is set: the expected text, null, or a piece of
    // the error.
    std::optional<std::string> text;
    bool null;
    std::string error_piece;
    // Root ignores permission bits: the load runs as an ordinary user.
    bool needs_permission_checks = false;
  };
  // The rows cover absence, ordinary and linked documents, link loops, wrong file kinds, the size
  // limit on both sides, and lost read permission.
  const Case cases[] = {
      {"no file", [](const fs::path&) {}, std::nullopt, true, ""},
      {"empty file", [](const fs::path& file) { put_file(file, ""); }, "", false, ""},
      {"a document", [](const fs::path& file) { put_file(file, "{\"a\":\"다솜\"}"); }, "{\"a\":\"다솜\"}", false, ""},
      {"a link to a document",
       [](const fs::path& file) {
         // The link text is relative, so it resolves next to the link inside the same temporary
         // folder.
         put_file(file.parent_path() / "board.json", "{\"linked\":1}");
         // create_symlink takes the target first and the link second; this link names itself,
         // which makes any attempt to open it loop.
         fs::create_symlink("board.json", file);
       },
       "{\"linked\":1}", false, ""},
      {"a folder named settings.json", [](const fs::path& file) { fs::create_directory(file); }, std::nullopt, false,
       system_text(EISDIR)},
      {"a link to itself", [](const fs::path& file) { fs::create_symlink(file.filename(), file); }, std::nullopt,
       false, system_text(ELOOP)},
      {"two links pointing at each other",
       [](const fs::path& file) {
         // The first link points at a name that the next line turns into a link back, so neither
         // ever resolves to a file.
         fs::create_symlink("other.json", file);
         fs::create_symlink(file.filename(), file.parent_path() / "other.json");
       },
       std::nullopt, false, system_text(ELOOP)},
      // A drive that is not plugged in is no first start.
      {"a link to a missing file",
       [](const fs::path& file) { fs::create_symlink("/nonexistent-dasompan-drive/settings.json", file); },
       std::nullopt, false, "/nonexistent-dasompan-drive/settings.json: " + system_text(ENOENT)},
      {"a pipe named settings.json", [](const fs::path& file) { ::mkfifo(file.c_str(), 0600); }, std::nullopt, false,
       "not a regular file"},
      {"just at the limit",
       [](const fs::path& file) { put_sparse_file(file, static_cast<off_t>(kSettingsSizeLimit)); },
       std::string(kSettingsSizeLimit, '\0'), false, ""},
      {"one byte over the limit",
       [](const fs::path& file) { put_sparse_file(file, static_cast<off_t>(kSettingsSizeLimit) + 1); },
       std::nullopt, false, "settings file too large: 33554433 bytes (limit 33554432)"},
      // Reading a terabyte would take the memory and minutes: answering at
      // all shows that the size was checked before any reading.
      {"a terabyte",
       [](const fs::path& file) { put_sparse_file(file, off_t{1} << 40); },
       std::nullopt, false, "settings file too large: 1099511627776 bytes (limit 33554432)"},
      {"no permission to read",
       [](const fs::path& file) {
         // Mode 0 is set after the write, since put_file needs write permission to fill the file.
         put_file(file, "{}");
         ::chmod(file.c_str(), 0);
       },
       std::nullopt, false, system_text(EACCES), true},
  };
  // Each row gets its own temporary folder and store, so no row sees another row's files or the
  // store's locked state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    SettingsStore store(temp.path());
    c.prepare(store.file_path());
    // The listing is taken after the preparation, so it includes the links and folders that the
    // row itself planted.
    const std::vector<std::string> before = names_in(temp.path());

    Outcome outcome;
    bool kept = false;
    // The folder and the file are handed over before the unprivileged run so that only the mode
    // bits decide whether the read succeeds.
    if (c.needs_permission_checks) {
      give_to_unprivileged(temp.path());
      give_to_unprivileged(store.file_path());
      // The store call runs in another context and its Outcome and kept flag come back serialised
      // as one JSON string, rebuilt below.
      const auto answer = run_unprivileged([&] {
        const Outcome loaded = store.load();
        return json{{"ok", loaded.ok}, {"value", loaded.value}, {"error", loaded.error}, {"kept", store.kept()}}.dump();
      });
      ASSERT_TRUE(answer.ran) << answer.problem;
      const json seen = json::parse(answer.text);
      // The braces fill the Outcome fields in the order ok, value, error, the same order the JSON
      // keys are read back here.
      outcome = {seen["ok"].get<bool>(), seen["value"], seen["error"].get<std::string>()};
      kept = seen["kept"].get<bool>();
    } else {
      outcome = store.load();
      kept = store.kept();
    }

    // Exactly one of the three expectations in the row is set, and the branches test them in that
    // order.
    if (c.text) {
      expect_text(outcome, *c.text);
    } else if (c.null) {
      ASSERT_TRUE(outcome.ok) << outcome.error;
      EXPECT_TRUE(outcome.value.is_null()) << outcome.value.dump();
    } else {
      ASSERT_FALSE(outcome.ok) << "answered " << outcome.value.dump().substr(0, 80);
      EXPECT_TRUE(outcome.value.is_null());
      // Size errors are pinned exactly, including the byte counts, while the other errors only
      // need to contain the expected piece.
      if (c.error_piece.starts_with("settings file too large")) {
        EXPECT_EQ(outcome.error, c.error_piece);
      } else {
        EXPECT_NE(outcome.error.find(c.error_piece), std::string::npos) << outcome.error;
      }
    }
    // After any failed load the store reports kept, and after a successful one, including the
    // no-file answer, it does not.
    EXPECT_EQ(kept, !outcome.ok) << "a failed load keeps the file, a good one lets saves through";
    // Even the failing rows must leave the folder as prepared: no copy, temporary file or repair
    // appears.
    EXPECT_EQ(names_in(temp.path()), before) << "a load never creates or removes anything";
  }
}

// Four byte sequences that are not valid UTF-8 must each fail with one fixed message and stay on
// disk untouched.
TEST(SettingsStoreLoad, InvalidUtf8FailsWithFixedTextAndLeavesFileAlone) {
  struct Case {
    const char* name;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"EUC-KR 한글", "{\"memo\":\"\xC7\xD1\xB1\xDB\"}"sv},
      {"lone byte FF", "\xFF"sv},
      {"korean cut in the middle", "{\"memo\":\"다솜\xED\x8C"sv},
      {"surrogate", "\xED\xA0\x80"sv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    SettingsStore store(temp.path());
    put_file(store.file_path(), c.bytes);

    const Outcome outcome = store.load();

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, kInvalidUtf8Error);
    // Pins the constant itself, so a change to its wording shows up here and not only as a
    // mismatch elsewhere.
    EXPECT_EQ(kInvalidUtf8Error, "stream did not contain valid UTF-8");
    // The bytes are compared with the exact input, so a load that rewrote or dropped the file
    // would fail here.
    EXPECT_EQ(file_bytes(store.file_path()), std::string(c.bytes));
  }
}

// The store's folder lies three levels below the temporary one and none of them exists yet.
TEST(SettingsStoreLoad, MissingNestedFolderIsCreatedPrivateButNoFileAppears) {
  TempFolder temp("dasompan-settings");
  const fs::path folder = temp.path() / "local" / "share" / "kr.dasompan.board";
  SettingsStore store(folder);

  // A load with no folder still succeeds and answers null, creating the folder on its way.
  const Outcome outcome = store.load();

  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.value.is_null());
  EXPECT_TRUE(fs::is_directory(folder));
  // The new folder is private to its owner, mode 0700.
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_TRUE(names_in(folder).empty()) << "a load must not create any file";
}

// Both a load and a save must recreate a folder that was removed after the store had already used
// it.
TEST(SettingsStoreLoad, FolderRemovedWhileRunningIsCreatedAgain) {
  TempFolder temp("dasompan-settings");
  const fs::path folder = temp.path() / "data";
  SettingsStore store(folder);
  ASSERT_TRUE(store.save("{\"a\":1}").ok);

  // The folder goes while the store still remembers the file it wrote, and the load must still
  // answer null rather than an error.
  fs::remove_all(folder);
  const Outcome loaded = store.load();
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_TRUE(loaded.value.is_null());
  EXPECT_TRUE(fs::is_directory(folder));

  fs::remove_all(folder);
  // Removing the folder again checks that a save recreates it too, not only a load.
  ASSERT_TRUE(store.save("{\"a\":2}").ok);
  EXPECT_EQ(file_bytes(store.file_path()), "{\"a\":2}");
}

// Files at the temporary names must play no part in what a load answers, with or without a real
// settings.json.
TEST(SettingsStoreLoad, TemporaryFilesAreNeverRead) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  // Invalid UTF-8 in a leftover would make the load fail if it were read.
  put_file(temp.path() / "settings.json.tmp", "\xC7\xD1 half-written {\"wid");
  // The dot-name with a six-character tail has the same shape as the temporary names a save picks.
  put_file(temp.path() / ".settings.json.Ab3dE9", "\xC7\xD1 half-written {\"wid");

  // Null here shows that the leftovers were not taken for the settings file.
  const Outcome without_file = store.load();
  ASSERT_TRUE(without_file.ok) << without_file.error;
  EXPECT_TRUE(without_file.value.is_null());

  put_file(store.file_path(), "{\"old\":true}");
  expect_text(store.load(), "{\"old\":true}");
}

// ---------------------------------------------------------------------------
// Saving

TEST(SettingsStoreSave, ReplacesFileByteForByteAndLoadAnswersIt) {
  // Each save must put its exact bytes in place of a larger old file and leave only settings.json
  // behind.
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"empty text", ""},
      {"small json", "{\"a\":1}"},
      {"korean and emoji", "{\"title\":\"다솜판 😀\",\"memo\":\"시간표\"}"},
      {"line endings and tabs kept", "{\r\n\t\"a\": 1\r\n}\n\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF{}"},
      {"control characters and U+10FFFF", "\x01\x02\x1F\x7F\xF4\x8F\xBF\xBF\xC2\x80"},
      {"embedded NUL", std::string("a\0b", 3)},
      {"several megabytes", large_document(5 * 1024 * 1024)},
      {"just at the limit", std::string(kSettingsSizeLimit, 'x')},
  };
  // The old file is larger than every new content except the one at the limit, so a save that did
  // not truncate would leave old bytes at the end.
  const std::string old_content = large_document(6 * 1024 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    SettingsStore store(temp.path());
    put_file(store.file_path(), old_content);

    // A successful save answers null as its value, the value checked a few steps on.
    const Outcome saved = store.save(c.content);

    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(saved.value.is_null());
    EXPECT_TRUE(same_bytes(file_bytes(store.file_path()), c.content));
    expect_text(store.load(), c.content);
    // Only settings.json may remain, so the save left no temporary file.
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"settings.json"});
  }
}

// Three saves in a row land in a folder that is created three levels deep on the first one.
TEST(SettingsStoreSave, CreatesMissingNestedFolderAndLastSaveWins) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path() / "a" / "b" / "c");

  ASSERT_TRUE(store.save("first").ok);
  // The second content is longer than the third, so the final comparison also shows that the third
  // save truncated.
  ASSERT_TRUE(store.save("second, longer than the first").ok);
  ASSERT_TRUE(store.save("third").ok);

  EXPECT_EQ(file_bytes(store.file_path()), "third");
  EXPECT_EQ(names_in(temp.path() / "a" / "b" / "c"), std::vector<std::string>{"settings.json"});
}

// A save tightens the file to 0600 and its own folder to 0700, and leaves the parent folders
// alone.
TEST(SettingsStoreSave, OnlyTheOwnerMayReadTheFileAndTheFolder) {
  TempFolder temp("dasompan-settings");
  const fs::path parent = temp.path() / "share";
  const fs::path folder = parent / "kr.varnelo.board";
  // create_directories follows the process umask, so both modes are set explicitly to a known
  // starting point.
  fs::create_directories(folder);
  ::chmod(parent.c_str(), 0755);
  ::chmod(folder.c_str(), 0755);
  SettingsStore store(folder);
  // A file from an earlier version, readable by everyone.
  put_file(store.file_path(), "{\"old\":1}");
  ::chmod(store.file_path().c_str(), 0644);

  // The save itself must change the file's mode from 0644 to 0600.
  ASSERT_TRUE(store.save("{\"pupils\":[\"김다솜\"]}").ok);

  EXPECT_EQ(mode_of(store.file_path()), 0600u);
  EXPECT_EQ(mode_of(folder), 0700u);
  // Only the store's own folder is narrowed; the parent keeps the mode it was given.
  EXPECT_EQ(mode_of(parent), 0755u) << "the parents are left as they are";

  // A folder its owner made read-only only loses what others had.
  ::chmod(folder.c_str(), 0555);
  // A load on a read-only folder clears the group and other bits, 0555 becoming 0500, and never
  // adds the owner's write bit back.
  store.load();
  EXPECT_EQ(mode_of(folder), 0500u);
}

// When settings.json is a link, a save writes through to the target and keeps the link with its
// text unchanged.
TEST(SettingsStoreSave, ALinkedSettingsFileStaysALinkAndItsTargetIsReplaced) {
  struct Case {
    const char* name;
    bool absolute;
    bool target_exists;
  };
  const Case cases[] = {
      {"relative link", false, true},
      {"absolute link", true, true},
      // The link is the owner's choice of where the board lives: a save
      // creates the file there, as long as its folder is there.
      {"link to a file not written yet", false, false},
  };
  // Each row places the data folder and a separate drive folder side by side in its own temporary
  // folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    const fs::path folder = temp.path() / "data";
    const fs::path elsewhere = temp.path() / "drive";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    const fs::path target = elsewhere / "board.json";
    if (c.target_exists) put_file(target, "{\"old\":true}");
    // The relative text climbs out of the data folder into the drive folder, so both forms reach
    // the same target.
    const fs::path link_text = c.absolute ? target : fs::path("../drive/board.json");
    SettingsStore store(folder);
    fs::create_symlink(link_text, store.file_path());

    const Outcome saved = store.save("{\"new\":true}");

    ASSERT_TRUE(saved.ok) << saved.error;
    // Comparing the link text with what was created shows the link was not replaced by a regular
    // file.
    EXPECT_TRUE(fs::is_symlink(store.file_path()));
    EXPECT_EQ(fs::read_symlink(store.file_path()), link_text);
    EXPECT_EQ(file_bytes(target), "{\"new\":true}");
    // No temporary file may stay next to the target or next to the link.
    EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{"board.json"}) << "no temporary file is left";
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"settings.json"});
    expect_text(store.load(), "{\"new\":true}");
  }
}

// Links planted at the temporary names point at an outside file that a save must neither write
// through nor remove.
TEST(SettingsStoreSave, PlantedLinksNeverRedirectTheWrite) {
  struct Case {
    const char* name;
    std::vector<std::string> picks;   // every name part the save may use, in turn
    std::vector<std::string> planted; // names with a link to the outside file
    bool saves;
  };
  // In the first row only the older fixed name is planted; in the second the first two picks are;
  // in the third every pick and the fixed name are planted.
  const Case cases[] = {
      {"at the old fixed temporary name", {"Qx7pL2"}, {"settings.json.tmp"}, true},
      {"at some of the names", {"aaaaaa", "bbbbbb", "cccccc"}, {".settings.json.aaaaaa", ".settings.json.bbbbbb"},
       true},
      {"at every name the temporary file could take",
       {"aaaaaa", "bbbbbb"},
       {".settings.json.aaaaaa", ".settings.json.bbbbbb", "settings.json.tmp"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    const fs::path folder = temp.path() / "data";
    fs::create_directories(folder);
    const fs::path outside = temp.path() / "outside.txt";
    put_file(outside, "not the board's");
    for (const std::string& name : c.planted) fs::create_symlink(outside, folder / name);
    // The picker hands the store only these name parts in turn, so a test can take every temporary
    // name in advance.
    SettingsStore store(folder, names_from(c.picks));
    put_file(store.file_path(), "{\"old\":true}");

    // Two rows must still save by passing over the taken names; the last has no free name and must
    // fail.
    const Outcome saved = store.save("{\"new\":true}");

    EXPECT_EQ(saved.ok, c.saves) << saved.error;
    if (!c.saves) {
      // With every name taken the failure carries the exists error rather than following or
      // removing a link.
      EXPECT_NE(saved.error.find(system_text(EEXIST)), std::string::npos) << saved.error;
    }
    // The outside file keeps its bytes in every row, so no write went through any planted link.
    EXPECT_EQ(file_bytes(outside), "not the board's");
    EXPECT_EQ(file_bytes(store.file_path()), c.saves ? "{\"new\":true}" : "{\"old\":true}");
    for (const std::string& name : c.planted) {
      EXPECT_TRUE(fs::is_symlink(folder / name)) << name << ": links are neither followed nor removed";
    }
    // One more than the planted links means settings.json alone was added: no temporary file
    // remains, whether the save succeeded or failed.
    EXPECT_EQ(names_in(folder).size(), c.planted.size() + 1) << "no temporary file is left";
  }
}

// A save removes regular files left at the temporary names and leaves alone folders, links and
// names of another shape.
TEST(SettingsStoreSave, LeftoversOfInterruptedSavesAreRemovedButNothingElse) {
  TempFolder temp("dasompan-settings");
  const fs::path folder = temp.path() / "data";
  fs::create_directories(folder);
  const fs::path outside = temp.path() / "outside.txt";
  put_file(outside, "outside");
  SettingsStore store(folder);
  put_file(store.file_path(), "{\"old\":true}");
  // Longer than the new content: stale bytes must not survive anywhere.
  put_file(folder / "settings.json.tmp", std::string(100000, 'x'));
  put_file(folder / ".settings.json.k3J9qZ", "{\"half");
  // A dot-name ending in exactly six characters is a leftover whatever those characters are,
  // digits included.
  put_file(folder / ".settings.json.000000", "{\"half");
  // Not ours, or not files: they stay.
  fs::create_directory(folder / ".settings.json.Folder");
  // A link with a six-character tail stays, and its target is checked below.
  fs::create_symlink(outside, folder / ".settings.json.LinkOu");
  // The tail here is eight characters long, so this file does not count as a leftover.
  put_file(folder / ".settings.json.toolong1", "kept");
  // A copy set aside by the store is not a save leftover and stays.
  put_file(folder / "settings.unreadable-2024-03-02.json", "kept");

  const Outcome saved = store.save("{\"new\":1}");

  ASSERT_TRUE(saved.ok) << saved.error;
  // The expected listing is sorted the way names_in sorts, dot-names first.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{".settings.json.Folder", ".settings.json.LinkOu",
                                                        ".settings.json.toolong1", "settings.json",
                                                        "settings.unreadable-2024-03-02.json"}));
  EXPECT_EQ(file_bytes(outside), "outside");
  EXPECT_EQ(file_bytes(store.file_path()), "{\"new\":1}");
}

// A folder or a link at the older fixed temporary name must not block a save, and must stay where
// it is.
TEST(SettingsStoreSave, LegacyTemporaryNameThatIsNotAFileNoLongerStopsSaves) {
  struct Case {
    const char* name;
    void (*plant)(const fs::path& legacy, const fs::path& outside);
  };
  const Case cases[] = {
      {"a folder with a file in it",
       [](const fs::path& legacy, const fs::path&) {
         fs::create_directory(legacy);
         put_file(legacy / "inside", "x");
       }},
      {"a link to a file elsewhere", [](const fs::path& legacy, const fs::path& outside) {
         fs::create_symlink(outside, legacy);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    const fs::path folder = temp.path() / "data";
    fs::create_directories(folder);
    const fs::path outside = temp.path() / "outside.txt";
    put_file(outside, "outside");
    const fs::path legacy = folder / "settings.json.tmp";
    // The hook plants either a folder holding a file or a link to the outside file at the legacy
    // name.
    c.plant(legacy, outside);
    SettingsStore store(folder);

    const Outcome saved = store.save("{\"new\":true}");

    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(file_bytes(store.file_path()), "{\"new\":true}");
    // symlink_status checks the legacy entry itself, so a dangling or redirected link still counts
    // as present.
    EXPECT_TRUE(fs::exists(fs::symlink_status(legacy))) << "left alone";
    EXPECT_EQ(file_bytes(outside), "outside");
  }
}

// Each failing save must keep the old bytes, leave only settings.json and let the next load read
// the old text.
TEST(SettingsStoreSave, EveryFailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    // Root ignores permission bits: the save runs as an ordinary user.
    bool needs_permission_checks;
    std::string error_piece;
    void (*prepare)(const SettingsStore&, const fs::path& folder);
  };
  const Case cases[] = {
      {"folder without write permission", true, system_text(EACCES),
       [](const SettingsStore&, const fs::path& folder) { ::chmod(folder.c_str(), 0555); }},
      // Stands in for a full disk: the writes stop after a few bytes.
      {"the disk takes no more", false, system_text(EFBIG),
       [](const SettingsStore&, const fs::path&) {
         ::signal(SIGXFSZ, SIG_IGN);
         // The soft size limit of 4096 bytes is well below the 64 KiB document written below; with
         // SIGXFSZ ignored a write past the limit fails with EFBIG instead of ending the process.
         const rlimit small{4096, RLIM_INFINITY};
         ::setrlimit(RLIMIT_FSIZE, &small);
       }},
  };
  // The current limit is saved so it can be restored after each row.
  rlimit original {};
  ::getrlimit(RLIMIT_FSIZE, &original);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    const fs::path folder = temp.path() / "data";
    SettingsStore store(folder);
    // A first save that succeeds makes the old file the store's own write, so the failing save
    // below is not taken for a change on disk.
    ASSERT_TRUE(store.save("{\"kept\":true}").ok);
    c.prepare(store, folder);

    Outcome saved;
    if (c.needs_permission_checks) {
      // The temporary folder, the data folder and the file are all handed over so that only the
      // write bits on the data folder stand in the way.
      for (const fs::path& path : {temp.path(), folder, store.file_path()}) give_to_unprivileged(path);
      const auto answer = run_unprivileged([&] {
        const Outcome outcome = store.save(large_document(64 * 1024));
        return json{{"ok", outcome.ok}, {"error", outcome.error}}.dump();
      });
      ASSERT_TRUE(answer.ran) << answer.problem;
      const json seen = json::parse(answer.text);
      // The unprivileged run brings back only ok and error, so the value is set to null here.
      saved = {seen["ok"].get<bool>(), nullptr, seen["error"].get<std::string>()};
    } else {
      saved = store.save(large_document(64 * 1024));
    }
    ::setrlimit(RLIMIT_FSIZE, &original);
    ::chmod(folder.c_str(), 0700);

    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(c.error_piece), std::string::npos) << saved.error;
    EXPECT_EQ(file_bytes(store.file_path()), "{\"kept\":true}");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"settings.json"});
    expect_text(store.load(), "{\"kept\":true}");
  }
}

// A folder at the settings file's name is neither removed nor written into by a save.
TEST(SettingsStoreSave, AFolderInTheFilesPlaceIsNotReplaced) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  fs::create_directory(store.file_path());
  put_file(store.file_path() / "keep", "still here");

  const Outcome saved = store.save("{\"new\":true}");

  EXPECT_FALSE(saved.ok);
  // The failure carries the error for a path that is a directory.
  EXPECT_NE(saved.error.find(system_text(EISDIR)), std::string::npos) << saved.error;
  EXPECT_EQ(names_in(store.file_path()), std::vector<std::string>{"keep"});
  EXPECT_EQ(file_bytes(store.file_path() / "keep"), "still here");
  // No temporary file is left next to the folder either.
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"settings.json"});
}

// Content one byte over the limit is refused with an exact message and the earlier file stays as
// it was.
TEST(SettingsStoreSave, TooLargeIsRefusedAndNothingIsWritten) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path() / "data");
  ASSERT_TRUE(store.save("{\"kept\":true}").ok);

  const Outcome saved = store.save(std::string(kSettingsSizeLimit + 1, 'x'));

  EXPECT_FALSE(saved.ok);
  // The message gives the content size and the limit in bytes: the limit plus one, 33554433,
  // against 33554432.
  EXPECT_EQ(saved.error, "settings file too large: 33554433 bytes (limit 33554432)");
  EXPECT_EQ(file_bytes(store.file_path()), "{\"kept\":true}");
  EXPECT_EQ(names_in(temp.path() / "data"), std::vector<std::string>{"settings.json"});
}

// When a regular file stands where the folder or one of its parents should be, load, save and
// set_aside all fail with a message.
TEST(SettingsStore, FolderThatCannotBeCreatedFailsEveryCommand) {
  struct Case {
    const char* name;
    fs::path (*folder)(const fs::path& temp);
  };
  const Case cases[] = {
      {"folder path is a regular file", [](const fs::path& temp) { return temp / "plain"; }},
      {"a parent is a regular file", [](const fs::path& temp) { return temp / "plain" / "sub" / "data"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    put_file(temp.path() / "plain", "not a folder");
    SettingsStore store(c.folder(temp.path()));

    const Outcome saved = store.save("{}");
    const Outcome set_aside = store.set_aside(SetAsideKind::Replaced);
    const Outcome loaded = store.load();

    // All three outcomes are checked alike, whatever order the commands ran in.
    for (const Outcome* outcome : {&loaded, &saved, &set_aside}) {
      EXPECT_FALSE(outcome->ok);
      EXPECT_FALSE(outcome->error.empty());
    }
    EXPECT_EQ(file_bytes(temp.path() / "plain"), "not a folder");
    // Nothing was created next to the blocking file, so no command made folders beside it.
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"plain"});
  }
}

TEST(SettingsStore, UnknownFolderFailsEveryCommand) {
  // An empty path gives the store no folder, and each command must fail rather than act on the
  // working directory.
  SettingsStore store{fs::path()};

  const Outcome saved = store.save("{}");
  const Outcome set_aside = store.set_aside(SetAsideKind::Replaced);
  const Outcome loaded = store.load();

  for (const Outcome* outcome : {&loaded, &saved, &set_aside}) {
    EXPECT_FALSE(outcome->ok);
    EXPECT_FALSE(outcome->error.empty());
  }
}

// ---------------------------------------------------------------------------
// Putting a copy aside, and the lock

std::string copy_path(const fs::path& folder, std::string_view kind, std::string_view suffix = "") {
  // Copy names take the form settings.<kind>-<today><suffix>.json; the first copy of a day has no
  // suffix, and later ones use "-2", "-3" and so on.
  return (folder / ("settings." + std::string(kind) + "-" + today() + std::string(suffix) + ".json")).string();
}

std::string answered_path(const Outcome& outcome) {
  // Answers the value's path field, or a marker with the error text so that a failed expectation
  // shows why no path came back.
  if (!outcome.ok || !outcome.value.is_object() || !outcome.value.contains("path")) return "(no path) " + outcome.error;
  return outcome.value.at("path").get<std::string>();
}

// Copies are made byte for byte, answer the same copy for the same bytes on the same day, and take
// the next number for new bytes.
TEST(SettingsStoreSetAside, CopiesTheFileAsItIsOncePerDayAndContent) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  // Not a document the board could use: invalid UTF-8, and over the limit.
  std::string unreadable = large_document(kSettingsSizeLimit) + "\xC7\xD1";
  // The document plus two more bytes is larger than the limit, so the copy cannot depend on the
  // size check that a load makes.
  ASSERT_GT(unreadable.size(), kSettingsSizeLimit);
  put_file(store.file_path(), unreadable);
  const std::string first = copy_path(temp.path(), "unreadable");

  // The first copy of the day takes the name with no number.
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Unreadable)), first);
  EXPECT_TRUE(same_bytes(file_bytes(first), unreadable));
  // The copy is private to its owner, mode 0600.
  EXPECT_EQ(mode_of(first), 0600u);
  EXPECT_TRUE(same_bytes(file_bytes(store.file_path()), unreadable)) << "the file itself stays";

  // The next start finds the same file: the same copy answers.
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Unreadable)), first);
  // The folder holds only the settings file and the one copy, so the second call added nothing.
  EXPECT_EQ(names_in(temp.path()).size(), 2u);

  // Other bytes on the same day get a name of their own.
  put_file(store.file_path(), "{\"other\"");
  // Other bytes get the day's next number, "-2".
  const std::string second = copy_path(temp.path(), "unreadable", "-2");
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Unreadable)), second);
  EXPECT_EQ(file_bytes(second), "{\"other\"");
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Unreadable)), second);
  // Same length, other bytes: compared, not only measured.
  put_file(store.file_path(), "{\"OTHER\"");
  // Equal size with different bytes still gets "-3", so copies are told apart by their content.
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Unreadable)), copy_path(temp.path(), "unreadable", "-3"));
  EXPECT_TRUE(same_bytes(file_bytes(first), unreadable)) << "earlier copies are never touched";

  put_file(store.file_path(), "{\"a\":1}");
  // The replaced kind numbers its copies on its own, so its first copy of the day again has no
  // suffix.
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Replaced)), copy_path(temp.path(), "replaced"));
  EXPECT_EQ(file_bytes(copy_path(temp.path(), "replaced")), "{\"a\":1}");
}

// An empty settings file is still a file and is copied like any other.
TEST(SettingsStoreSetAside, EmptyFileIsCopiedToo) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  put_file(store.file_path(), "");

  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Replaced)), copy_path(temp.path(), "replaced"));
  EXPECT_EQ(file_bytes(copy_path(temp.path(), "replaced")), "");
}

// With no settings file there is nothing to copy: the answer is null and the folder stays empty.
TEST(SettingsStoreSetAside, NoFileAnswersNullAndCreatesNothing) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());

  const Outcome outcome = store.set_aside(SetAsideKind::Unreadable);

  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.value.is_null());
  EXPECT_TRUE(names_in(temp.path()).empty());
}

// A link planted at the first copy name is not written through; the copy goes to the next number
// instead.
TEST(SettingsStoreSetAside, ALinkAtTheCopysNameIsNotFollowed) {
  TempFolder temp("dasompan-settings");
  const fs::path folder = temp.path() / "data";
  fs::create_directories(folder);
  const fs::path outside = temp.path() / "outside.txt";
  put_file(outside, "outside");
  SettingsStore store(folder);
  put_file(store.file_path(), "{\"board\":1}");
  fs::create_symlink(outside, copy_path(folder, "unreadable"));

  // The link takes the first name, so the copy is answered at "-2".
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Unreadable)), copy_path(folder, "unreadable", "-2"));
  EXPECT_EQ(file_bytes(outside), "outside");
  EXPECT_EQ(file_bytes(copy_path(folder, "unreadable", "-2")), "{\"board\":1}");
}

// A folder, a self-link or a pipe at the settings file's name cannot be copied, and the failure
// leaves no copy behind.
TEST(SettingsStoreSetAside, ASourceThatCannotBeReadFailsAndCreatesNothing) {
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& file);
    std::string error_piece;
  };
  const Case cases[] = {
      {"a folder named settings.json", [](const fs::path& file) { fs::create_directory(file); }, system_text(EISDIR)},
      {"a link to itself", [](const fs::path& file) { fs::create_symlink(file.filename(), file); }, system_text(ELOOP)},
      {"a pipe", [](const fs::path& file) { ::mkfifo(file.c_str(), 0600); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    SettingsStore store(temp.path());
    c.prepare(store.file_path());

    const Outcome outcome = store.set_aside(SetAsideKind::Unreadable);

    // Only settings.json remains afterwards, so no partial copy was made.
    ASSERT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find(c.error_piece), std::string::npos) << outcome.error;
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"settings.json"});
  }
}

// After a failed load every save is refused with the kept error, until a later load succeeds.
TEST(SettingsStoreLock, AFileThatCouldNotBeReadIsNotSavedOverUntilALoadSucceeds) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  const std::string unreadable = "{\"memo\":\"\xC7\xD1\"}";
  put_file(store.file_path(), unreadable);

  EXPECT_FALSE(store.load().ok);
  // Content over the size limit also gets the kept error, so the lock is checked before the size.
  for (const std::string& content : {std::string("{\"example\":true}"), std::string(kSettingsSizeLimit + 1, 'x')}) {
    const Outcome refused = store.save(content);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "settings file kept: it could not be read at start");
    EXPECT_EQ(refused.error, kSettingsKeptError);
  }
  EXPECT_EQ(file_bytes(store.file_path()), unreadable);
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"settings.json"});

  // A copy put aside is no key: the file stays kept.
  EXPECT_TRUE(store.set_aside(SetAsideKind::Replaced).ok);
  EXPECT_FALSE(store.save("{}").ok);

  // Repaired (the teacher restored it): the next load lets saves through.
  put_file(store.file_path(), "{\"memo\":\"한\"}");
  // A successful load of the repaired file lifts the lock, so the save below goes through.
  expect_text(store.load(), "{\"memo\":\"한\"}");
  ASSERT_TRUE(store.save("{\"memo\":\"한글\"}").ok);
  EXPECT_EQ(file_bytes(store.file_path()), "{\"memo\":\"한글\"}");
}

// After a good load, setting aside an unreadable copy locks later saves, with or without a file,
// and a replaced copy does not.
TEST(SettingsStoreLock, PuttingAnUnreadableFileAsideKeepsItAndReplacedDoesNot) {
  struct Case {
    SetAsideKind kind;
    bool file_exists;
    bool saves;
  };
  const Case cases[] = {
      {SetAsideKind::Unreadable, true, false},
      {SetAsideKind::Unreadable, false, false},
      {SetAsideKind::Replaced, true, true},
      {SetAsideKind::Replaced, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(dasompan::commands::set_aside_kind_name(c.kind)) +
                 (c.file_exists ? " with a file" : " without a file"));
    TempFolder temp("dasompan-settings");
    SettingsStore store(temp.path());
    if (c.file_exists) put_file(store.file_path(), "{\"board\":1}");
    // Every row starts from a successful load, including the no-file answer, so the store is not
    // locked beforehand.
    ASSERT_TRUE(store.load().ok);

    // Setting aside succeeds even without a file, where it answers null.
    ASSERT_TRUE(store.set_aside(c.kind).ok);
    const Outcome saved = store.save("{\"board\":2}");

    EXPECT_EQ(saved.ok, c.saves) << saved.error;
    if (!c.saves) {
      EXPECT_EQ(saved.error, kSettingsKeptError);
    }
    // A refused save with no file must leave no file at all, which file_bytes reports as nullopt.
    EXPECT_EQ(file_bytes(store.file_path()),
              c.saves ? std::optional<std::string>("{\"board\":2}")
                      : (c.file_exists ? std::optional<std::string>("{\"board\":1}") : std::nullopt));
  }
}

// ---------------------------------------------------------------------------
// A settings file changed on disk while the board runs

// Sets the file's modification time `seconds_back` seconds into the past,
// as a copy that keeps its source's time (cp -p, a restore tool) leaves it.
void set_modified_back(const fs::path& path, int seconds_back) {
  // The zeroed entries leave the nanosecond fields at zero; UTIME_OMIT keeps the access time as it
  // was, and only the modification time is moved back.
  struct timespec times[2] {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = std::time(nullptr) - seconds_back;
  // AT_FDCWD with a path and flags 0 follows links and sets the times on the target.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
}

// Writes `bytes` over the file in place, keeping its inode, as cp does.
void overwrite_in_place(const fs::path& path, std::string_view bytes) {
  // Without O_CREAT the file must already exist; O_TRUNC empties it in place, so the inode stays
  // the same while the bytes change.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  // A short write fails here instead of leaving a partly written backup.
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// A save over a file changed since the store's last read or write first copies that file aside,
// then still writes, and reports the copy once.
TEST(SettingsStoreChangedOnDisk, AFileChangedSinceTheLastReadOrWriteIsKeptAsideAndTheSaveStillWrites) {
  // The two documents differ only in one digit, so the save always writes new bytes.
  static constexpr std::string_view kOurs = "{\"board\":\"ours\",\"n\":1}";
  static constexpr std::string_view kNext = "{\"board\":\"ours\",\"n\":2}";
  static constexpr std::string_view kRestored = "{\n  \"board\": \"restored backup\"\n}\n";
  // Same length as kOurs, other bytes.
  static constexpr std::string_view kSameSize = "{\"board\":\"RSTD\",\"n\":9}";
  // Equal sizes keep this row's change from being spotted by the length alone.
  static_assert(kSameSize.size() == kOurs.size());
  struct Case {
    const char* name;
    // Starts with the store's own file (`loaded`: read at start, else
    // written by a first save) and changes it, or not.
    void (*change)(const fs::path& file);
    bool loaded;
    // A set value means the save must report a replaced copy holding exactly these bytes.
    std::optional<std::string_view> kept;  // what the copy aside holds, if one is made
  };
  // The rows change bytes in place, by rename, or with an older time, or change only the time, the
  // mode or the file's presence; only new bytes or a new file lead to a copy.
  const Case cases[] = {
      {"untouched", [](const fs::path&) {}, true, std::nullopt},
      {"untouched since the store's own write", [](const fs::path&) {}, false, std::nullopt},
      {"a backup copied over it in place", [](const fs::path& file) { overwrite_in_place(file, kRestored); }, true,
       kRestored},
      {"a backup copied over the store's own write", [](const fs::path& file) { overwrite_in_place(file, kRestored); },
       false, kRestored},
      {"a backup of the same size copied in place with its own time",
       [](const fs::path& file) {
         // Equal length and an hour-old modification time leave only the bytes themselves to show
         // the change.
         overwrite_in_place(file, kSameSize);
         set_modified_back(file, 3600);
       },
       true, kSameSize},
      {"a backup renamed over it",
       [](const fs::path& file) {
         put_file(file.parent_path() / "restore.tmp", kRestored);
         // The rename gives settings.json a new inode holding the restored text.
         fs::rename(file.parent_path() / "restore.tmp", file);
       },
       true, kRestored},
      {"only touched", [](const fs::path& file) { set_modified_back(file, 3600); }, true, std::nullopt},
      {"only made private again", [](const fs::path& file) { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); },
       true, std::nullopt},
      {"removed", [](const fs::path& file) { fs::remove(file); }, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("dasompan-settings");
    SettingsStore store(temp.path());
    // The store's own knowledge of the file comes either from a load or from its first save.
    if (c.loaded) {
      put_file(store.file_path(), kOurs);
      expect_text(store.load(), kOurs);
    } else {
      // The store must see that no file exists before it writes the first one.
      ASSERT_TRUE(store.load().value.is_null()) << "no file yet";
      ASSERT_TRUE(store.save(kOurs).ok);
    }
    c.change(store.file_path());

    const Outcome saved = store.save(kNext);

    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(file_bytes(store.file_path()), kNext) << "the board's document is written all the same";
    if (c.kept) {
      const std::string copy = copy_path(temp.path(), "replaced");
      // The report names the copy by its full path and by its file name alone.
      EXPECT_EQ(saved.value, (json{{"changedOnDisk", {{"path", copy}, {"name", fs::path(copy).filename().string()}}}}));
      EXPECT_EQ(file_bytes(copy), *c.kept) << "kept byte for byte";
      // Two entries means the settings file and the one copy, nothing more.
      EXPECT_EQ(names_in(temp.path()).size(), 2u);
    } else {
      EXPECT_TRUE(saved.value.is_null()) << saved.value.dump();
      EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"settings.json"});
    }

    // Told once: the file is the store's own again.
    const Outcome again = store.save(kOurs);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_TRUE(again.value.is_null()) << again.value.dump();
  }
}

// A file that appears after a load answered null counts as a change and is copied before the save
// writes.
TEST(SettingsStoreChangedOnDisk, AFilePutWhereThereWasNoneIsKeptAside) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  const Outcome nothing = store.load();
  ASSERT_TRUE(nothing.ok);
  ASSERT_TRUE(nothing.value.is_null());
  put_file(store.file_path(), "{\"restored\":true}");

  const Outcome saved = store.save("{\"board\":1}");

  ASSERT_TRUE(saved.ok) << saved.error;
  // value returns a null json when the key is absent; wrapping it in a success outcome lets
  // answered_path read the copy's path.
  EXPECT_EQ(answered_path(Outcome::success(saved.value.value("changedOnDisk", json()))), copy_path(temp.path(), "replaced"));
  EXPECT_EQ(file_bytes(copy_path(temp.path(), "replaced")), "{\"restored\":true}");
  EXPECT_EQ(file_bytes(store.file_path()), "{\"board\":1}");
}

// A change that cannot be copied, here a pipe, makes the save fail and leaves the pipe where it
// is.
TEST(SettingsStoreChangedOnDisk, AChangeThatCannotBeKeptAsideRefusesTheSaveAndStays) {
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  put_file(store.file_path(), "{\"board\":1}");
  ASSERT_TRUE(store.load().ok);
  // A pipe cannot be copied, and a save must not remove it unseen.
  fs::remove(store.file_path());
  ASSERT_EQ(::mkfifo(store.file_path().c_str(), 0600), 0) << std::strerror(errno);

  const Outcome saved = store.save("{\"board\":2}");

  ASSERT_FALSE(saved.ok);
  // rfind with position 0 only matches at the start, so this checks that the error begins with the
  // constant.
  EXPECT_EQ(saved.error.rfind(std::string(dasompan::commands::kChangedNotKeptError), 0), 0u) << saved.error;
  EXPECT_NE(saved.error.find("not a regular file"), std::string::npos) << saved.error;
  // The pipe still stands, so the save removed nothing.
  EXPECT_TRUE(fs::is_fifo(store.file_path()));
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"settings.json"}) << "no temporary file is left";
}

// load_copy reads only names shaped like the store's copies inside its folder, with the same
// UTF-8, size and link checks as a load.
TEST(SettingsStoreLoadCopy, ReadsACopyPutAsideWithTheChecksOfALoadAndNothingElse) {
  TempFolder temp("dasompan-settings");
  const fs::path folder = temp.path() / "data";
  fs::create_directories(folder);
  SettingsStore store(folder);
  put_file(store.file_path(), "{\"board\":1}");
  put_file(folder / "settings.replaced-2026-03-02.json", "{\"restored\":\"한글\"}");
  // A copy name with a number suffix is accepted as a copy and then fails its UTF-8 check.
  put_file(folder / "settings.unreadable-2026-03-02-12.json", "{\"memo\":\"\xC7\xD1\"}");
  // A sparse file one byte over the limit tests the size check without using disk space.
  put_sparse_file(folder / "settings.replaced-2026-03-03.json", static_cast<off_t>(kSettingsSizeLimit) + 1);
  put_file(temp.path() / "outside.json", "{\"outside\":true}");
  // A link at a copy's name fails with the loop error rather than being followed to the outside
  // file.
  fs::create_symlink(temp.path() / "outside.json", folder / "settings.replaced-2026-03-04.json");
  put_file(folder / "settings.replaced-2026-03-05.json.bak", "{}");

  // A valid copy comes back as its text, just as load answers the settings file.
  expect_text(store.load_copy("settings.replaced-2026-03-02.json"), "{\"restored\":\"한글\"}");
  const struct {
    const char* name;
    std::string error_piece;
  } refused[] = {
      {"settings.unreadable-2026-03-02-12.json", std::string(kInvalidUtf8Error)},
      {"settings.replaced-2026-03-03.json", "settings file too large"},
      {"settings.replaced-2026-03-04.json", system_text(ELOOP)},
      {"settings.replaced-2026-03-05.json.bak", "not a copy of the settings file"},
      {"settings.json", "not a copy of the settings file"},
      {"../data/settings.replaced-2026-03-02.json", "not a copy of the settings file"},
      {"settings.replaced-2026-03-02.json/", "not a copy of the settings file"},
      {"settings.replaced-2026-03-06.json", system_text(ENOENT)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = store.load_copy(c.name);
    ASSERT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find(c.error_piece), std::string::npos) << outcome.error;
  }
  // A refused copy leaves the settings file unlocked, so the save still goes through.
  EXPECT_TRUE(store.save("{\"board\":2}").ok) << "reading a copy never keeps the file";
}

// ---------------------------------------------------------------------------
// How many copies are kept

TEST(SettingsStoreSetAside, KeepsOnlyTheNewestCopiesOfEachKind) {
  using dasompan::commands::kKeptCopiesPerKind;
  // Seven copies from older days and two from today exist for each kind, plus names and entries
  // that are not copies.
  TempFolder temp("dasompan-settings");
  const fs::path folder = temp.path() / "data";
  fs::create_directories(folder);
  SettingsStore store(folder);
  // The day is read once here, so every name in the test uses the same date even across midnight.
  const std::string day = today();
  // Older days, several copies a day; numbers compare as numbers (12 after 9).
  const std::vector<std::string> older_suffixes = {
      "2003-11-30", "2004-02-29", "2004-02-29-2", "2004-02-29-9", "2004-02-29-12", "2005-01-01", "2005-06-15-3",
  };
  for (const char* kind : {"replaced", "unreadable"}) {
    for (const std::string& suffix : older_suffixes) {
      put_file(folder / ("settings." + std::string(kind) + "-" + suffix + ".json"), std::string(kind) + " " + suffix);
    }
    // Earlier copies of today, one number missing as a removal leaves it.
    put_file(folder / ("settings." + std::string(kind) + "-" + day + ".json"), std::string(kind) + " today 1");
    put_file(folder / ("settings." + std::string(kind) + "-" + day + "-3.json"), std::string(kind) + " today 3");
  }
  // Not copies, or not files: never counted, never removed.
  const std::vector<std::string> others = {
      "settings.replaced-2020-01-01.json.bak", "settings.replaced-2020-1-01.json", "settings.replaced-2020-01-01-01.json",
      "settings.replaced-2020-01-01-1.json",  "settings.backup-2020-01-01.json",  "my-settings.replaced-2020-01-01.json",
  };
  for (const std::string& name : others) put_file(folder / name, "kept");
  // A folder and a dangling link with copy-shaped names are neither counted nor removed.
  fs::create_directory(folder / "settings.replaced-2019-05-05.json");
  fs::create_symlink(temp.path() / "nowhere", folder / "settings.replaced-2019-05-06.json");

  put_file(store.file_path(), "{\"board\":\"a new one\"}");
  const std::string newest = copy_path(folder, "replaced", "-4");
  // The new copy takes "-4", after the day's highest number 3.
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Replaced)), newest) << "after the day's highest number";
  EXPECT_EQ(file_bytes(newest), "{\"board\":\"a new one\"}");

  // Lists regular files of one kind, checked without following links, and leaves out the
  // non-copies planted above.
  auto copies_of = [&](const std::string& kind) {
    std::vector<std::string> found;
    for (const std::string& name : names_in(folder)) {
      if (name.starts_with("settings." + kind + "-") && fs::is_regular_file(fs::symlink_status(folder / name)) &&
          std::find(others.begin(), others.end(), name) == others.end()) {
        found.push_back(name);
      }
    }
    return found;
  };
  // Sorts the expected names the same way names_in does, so the vectors can be compared directly.
  const auto named = [&](const std::string& kind, std::vector<std::string> suffixes) {
    std::vector<std::string> names;
    for (const std::string& suffix : suffixes) names.push_back("settings." + kind + "-" + suffix + ".json");
    std::sort(names.begin(), names.end());
    return names;
  };
  // The expectations below assume five kept copies per kind.
  ASSERT_EQ(kKeptCopiesPerKind, 5u);
  // After the new copy the five kept are today's three and the latest two older days; every older
  // copy beyond them was removed.
  EXPECT_EQ(copies_of("replaced"), named("replaced", {"2005-06-15-3", day, day + "-3", day + "-4", "2005-01-01"}));
  // The unreadable kind still has all nine copies, seven older and two from today.
  EXPECT_EQ(copies_of("unreadable").size(), older_suffixes.size() + 2) << "the other kind is left as it is";

  put_file(store.file_path(), "{\"board\":\"unreadable now\"}");
  // The unreadable kind gets its own "-4" and is pruned to five in the same way.
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Unreadable)), copy_path(folder, "unreadable", "-4"));
  EXPECT_EQ(copies_of("unreadable"), named("unreadable", {"2005-06-15-3", day, day + "-3", day + "-4", "2005-01-01"}));

  // A copy that is the same as one kept is answered again and removes nothing more.
  put_file(store.file_path(), "replaced today 3");
  EXPECT_EQ(answered_path(store.set_aside(SetAsideKind::Replaced)), copy_path(folder, "replaced", "-3"));
  // Answering an existing copy removes no more copies.
  EXPECT_EQ(copies_of("replaced").size(), kKeptCopiesPerKind);

  // Every non-copy still holds its original bytes.
  for (const std::string& name : others) EXPECT_EQ(file_bytes(folder / name), "kept") << name;
  EXPECT_TRUE(fs::is_directory(folder / "settings.replaced-2019-05-05.json"));
  EXPECT_TRUE(fs::is_symlink(folder / "settings.replaced-2019-05-06.json"));
}

// A file the same as a copy too old to stay gets a new copy: the answer
// always names a copy that is there.
TEST(SettingsStoreSetAside, TheCopyAnsweredIsAlwaysOneThatStays) {
  // Six copies from today already exist, one more than are kept, and the first has no number.
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  for (int number = 1; number <= 6; ++number) {
    put_file(copy_path(temp.path(), "replaced", number == 1 ? "" : "-" + std::to_string(number)),
             "copy " + std::to_string(number));
  }
  // The file matches the oldest copy, the one that pruning removes, so that copy cannot be the
  // answer.
  put_file(store.file_path(), "copy 1");

  const std::string answered = answered_path(store.set_aside(SetAsideKind::Replaced));

  // A new copy is made at "-7" rather than pointing at a copy that is about to go.
  EXPECT_EQ(answered, copy_path(temp.path(), "replaced", "-7"));
  EXPECT_EQ(file_bytes(answered), "copy 1");
  // Five kept copies plus settings.json make six entries.
  EXPECT_EQ(names_in(temp.path()).size(), dasompan::commands::kKeptCopiesPerKind + 1);
}

// Many starts, each finding a file to put aside: the folder never holds
// more than the newest few of each kind, and always the latest one.
TEST(SettingsStoreSetAside, CopiesNeverGrowWithoutEnd) {
  using dasompan::commands::kKeptCopiesPerKind;
  // Forty starts, each with new content, alternate kinds so both are pruned while copies build up.
  TempFolder temp("dasompan-settings");
  SettingsStore store(temp.path());
  for (int start = 1; start <= 40; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    put_file(store.file_path(), "{\"start\":" + std::to_string(start) + "}");
    // Every third start makes an unreadable copy and the rest make replaced copies, so starts 36
    // and 39 are the unreadable ones among the last few.
    const SetAsideKind kind = start % 3 == 0 ? SetAsideKind::Unreadable : SetAsideKind::Replaced;
    const std::string copy = answered_path(store.set_aside(kind));
    // Each answer names a copy that holds this start's bytes.
    EXPECT_EQ(file_bytes(copy), "{\"start\":" + std::to_string(start) + "}");
    std::size_t replaced = 0, unreadable = 0;
    for (const std::string& name : names_in(temp.path())) {
      if (name.starts_with("settings.replaced-")) ++replaced;
      if (name.starts_with("settings.unreadable-")) ++unreadable;
    }
    // After every start neither kind has more than the kept number of copies.
    EXPECT_LE(replaced, kKeptCopiesPerKind);
    EXPECT_LE(unreadable, kKeptCopiesPerKind);
  }
  // The newest five of the replaced kind are starts 40, 38, 37, 35, 34.
  for (const int start : {34, 35, 37, 38, 40}) {
    // A start counts as kept if some replaced copy holds exactly its content.
    bool found = false;
    for (const std::string& name : names_in(temp.path())) {
      if (name.starts_with("settings.replaced-") && file_bytes(temp.path() / name) == "{\"start\":" + std::to_string(start) + "}") found = true;
    }
    EXPECT_TRUE(found) << "start " << start;
  }
}

}  // namespace
