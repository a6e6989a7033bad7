#include "commands/settings_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
using dasompan::commands::Outcome;
using dasompan::commands::SettingsStore;

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "dasompan-settings-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // Give write permission back everywhere so that removal cannot fail.
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      if (it->is_directory(ignored)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(path_.c_str(), 0755);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::optional<std::string> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "could not prepare " << path;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// Several megabytes of valid UTF-8 that use every sequence length, so that a
// shortened or shifted copy cannot compare equal.
std::string large_document(std::size_t approximate_size) {
  std::string text = "{\"widgets\":[";
  for (std::size_t i = 0; text.size() < approximate_size; ++i) {
    text += "{\"id\":" + std::to_string(i) + ",\"memo\":\"다솜판 메모 😀 ü \\n\"},";
  }
  text += "{}]}";
  return text;
}

// Compares whole byte strings without printing megabytes on a mismatch.
::testing::AssertionResult same_bytes(const std::optional<std::string>& actual, std::string_view expected) {
  if (!actual) return ::testing::AssertionFailure() << "the file is missing";
  if (*actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual->size() && at < expected.size() && (*actual)[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "got " << actual->size() << " bytes, expected " << expected.size()
                                       << "; first difference at byte " << at;
}

void expect_text(const Outcome& outcome, std::string_view expected) {
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_TRUE(outcome.value.is_string()) << outcome.value.type_name();
  EXPECT_TRUE(same_bytes(outcome.value.get<std::string>(), expected));
}

TEST(SettingsStoreLoad, MissingNestedFolderIsCreatedButNoFileAppears) {
  TempDir temp;
  const fs::path folder = temp.path() / "local" / "share" / "kr.dasompan.board";
  const SettingsStore store(folder);

  const Outcome outcome = store.load();

  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.value.is_null());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(names_in(folder).empty()) << "a load must not create any file";
}

TEST(SettingsStoreLoad, ExistingFolderWithoutFileAnswersNullAndStaysEmpty) {
  TempDir temp;
  const SettingsStore store(temp.path());

  for (int i = 0; i < 2; ++i) {
    const Outcome outcome = store.load();
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(outcome.value.is_null());
  }
  EXPECT_TRUE(names_in(temp.path()).empty());
}

TEST(SettingsStoreLoad, EmptyFileAnswersEmptyTextNotNull) {
  TempDir temp;
  const SettingsStore store(temp.path());
  put_file(store.file_path(), "");

  expect_text(store.load(), "");
}

TEST(SettingsStoreLoad, FolderRemovedWhileRunningIsCreatedAgain) {
  TempDir temp;
  const fs::path folder = temp.path() / "data";
  const SettingsStore store(folder);
  ASSERT_TRUE(store.save("{\"a\":1}").ok);

  fs::remove_all(folder);
  const Outcome loaded = store.load();
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_TRUE(loaded.value.is_null());
  EXPECT_TRUE(fs::is_directory(folder));

  fs::remove_all(folder);
  ASSERT_TRUE(store.save("{\"a\":2}").ok);
  EXPECT_EQ(file_bytes(store.file_path()), "{\"a\":2}");
}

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
    TempDir temp;
    const SettingsStore store(temp.path());
    put_file(store.file_path(), c.bytes);

    const Outcome outcome = store.load();

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, kInvalidUtf8Error);
    EXPECT_EQ(kInvalidUtf8Error, "stream did not contain valid UTF-8");
    EXPECT_EQ(file_bytes(store.file_path()), std::string(c.bytes));
  }
}

TEST(SettingsStoreLoad, UnreadableSettingsFileFailsWithErrorText) {
  // A folder where the file should be: it exists, but cannot be read as one.
  TempDir temp;
  const SettingsStore store(temp.path());
  fs::create_directory(store.file_path());

  const Outcome outcome = store.load();

  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.error.empty());
  EXPECT_TRUE(outcome.value.is_null());
}

TEST(SettingsStoreLoad, LeftoverTemporaryFileIsNeverRead) {
  TempDir temp;
  const SettingsStore store(temp.path());
  // Invalid UTF-8 in the leftover would make the load fail if it were read.
  put_file(store.temporary_path(), "\xC7\xD1 half-written {\"wid");

  const Outcome without_file = store.load();
  ASSERT_TRUE(without_file.ok) << without_file.error;
  EXPECT_TRUE(without_file.value.is_null());

  put_file(store.file_path(), "{\"old\":true}");
  expect_text(store.load(), "{\"old\":true}");
}

TEST(SettingsStoreSave, LeftoverTemporaryFileIsReplacedAndDisappears) {
  TempDir temp;
  const SettingsStore store(temp.path());
  put_file(store.file_path(), "{\"old\":true}");
  // Longer than the new content: stale bytes must not survive at its end.
  put_file(store.temporary_path(), std::string(100000, 'x'));

  const Outcome saved = store.save("{\"new\":1}");

  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_TRUE(saved.value.is_null());
  EXPECT_FALSE(fs::exists(store.temporary_path()));
  EXPECT_EQ(file_bytes(store.file_path()), "{\"new\":1}");
  expect_text(store.load(), "{\"new\":1}");
}

TEST(SettingsStoreSave, ReplacesFileByteForByteAndLoadAnswersIt) {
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
  };
  const std::string old_content = large_document(6 * 1024 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const SettingsStore store(temp.path());
    put_file(store.file_path(), old_content);

    const Outcome saved = store.save(c.content);

    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(saved.value.is_null());
    EXPECT_TRUE(same_bytes(file_bytes(store.file_path()), c.content));
    expect_text(store.load(), c.content);
    EXPECT_FALSE(fs::exists(store.temporary_path()));
  }
}

TEST(SettingsStoreSave, CreatesMissingNestedFolderAndLastSaveWins) {
  TempDir temp;
  const SettingsStore store(temp.path() / "a" / "b" / "c");

  ASSERT_TRUE(store.save("first").ok);
  ASSERT_TRUE(store.save("second, longer than the first").ok);
  ASSERT_TRUE(store.save("third").ok);

  EXPECT_EQ(file_bytes(store.file_path()), "third");
  EXPECT_EQ(names_in(temp.path() / "a" / "b" / "c"), std::vector<std::string>{"settings.json"});
}

TEST(SettingsStoreSave, FailedTemporaryWriteLeavesSettingsFileAlone) {
  struct Case {
    const char* name;
    bool needs_permission_checks;  // root ignores permission bits
    int expected_errno;
    void (*prepare)(const SettingsStore&, const fs::path& folder);
  };
  const Case cases[] = {
      {"folder without write permission", true, EACCES,
       [](const SettingsStore&, const fs::path& folder) { ::chmod(folder.c_str(), 0555); }},
      {"temporary path is a folder", false, EISDIR,
       [](const SettingsStore& store, const fs::path&) {
         fs::create_directory(store.temporary_path());
         put_file(store.temporary_path() / "inside", "x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_permission_checks && ::geteuid() == 0) {
      std::cout << "[ NOTE     ] skipped \"" << c.name << "\": running as root\n";
      continue;
    }
    TempDir temp;
    const fs::path folder = temp.path() / "data";
    const SettingsStore store(folder);
    ASSERT_TRUE(store.save("{\"kept\":true}").ok);
    c.prepare(store, folder);

    const Outcome saved = store.save("{\"lost\":true}");

    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(std::strerror(c.expected_errno)), std::string::npos) << saved.error;
    EXPECT_EQ(file_bytes(store.file_path()), "{\"kept\":true}");
    expect_text(store.load(), "{\"kept\":true}");
  }
}

TEST(SettingsStoreSave, RefusedRenameKeepsOldFileAndLeavesNewContentInTemporaryFile) {
  // A non-empty folder in the file's place cannot be replaced by rename().
  TempDir temp;
  const SettingsStore store(temp.path());
  fs::create_directory(store.file_path());
  put_file(store.file_path() / "keep", "still here");

  const Outcome saved = store.save("{\"new\":true}");

  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.error.empty());
  EXPECT_TRUE(fs::is_directory(store.file_path()));
  EXPECT_EQ(names_in(store.file_path()), std::vector<std::string>{"keep"});
  EXPECT_EQ(file_bytes(store.file_path() / "keep"), "still here");
  EXPECT_EQ(file_bytes(store.temporary_path()), "{\"new\":true}");
}

TEST(SettingsStore, FolderThatCannotBeCreatedFailsBothCommands) {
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
    TempDir temp;
    put_file(temp.path() / "plain", "not a folder");
    const SettingsStore store(c.folder(temp.path()));

    const Outcome loaded = store.load();
    const Outcome saved = store.save("{}");

    EXPECT_FALSE(loaded.ok);
    EXPECT_FALSE(loaded.error.empty());
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.error.empty());
    EXPECT_EQ(file_bytes(temp.path() / "plain"), "not a folder");
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"plain"});
  }
}

TEST(SettingsStore, UnknownFolderFailsBothCommands) {
  const SettingsStore store{fs::path()};

  const Outcome loaded = store.load();
  const Outcome saved = store.save("{}");

  EXPECT_FALSE(loaded.ok);
  EXPECT_FALSE(loaded.error.empty());
  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.error.empty());
}

}  // namespace
