/*
 * Checks write_backup and backup_canceled against real folders. Each case writes into its own
 * TempDir, then looks at the Outcome and at what is on disk. A success must put exactly the given
 * bytes at the chosen path, answer {"success":true,"filePath":path}, and leave no other files
 * behind. An empty, relative, "~" or file-URL location is refused. Unwritable targets fail with a
 * non-empty error and no file. A path that is not valid UTF-8 is reported with replacement
 * characters, while the file keeps its real name.
 */
#include "commands/backup_export.h"
#include "text/utf8.h"

#include "temp_folder.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dasompan::commands::backup_canceled;
using dasompan::commands::Outcome;
using dasompan::commands::write_backup;
using nlohmann::json;

// Each test writes into a folder of its own.
class TempDir : public dasompan::testing::TempFolder {
 public:
  TempDir() : TempFolder("dasompan-backup") {}
};

// Answers nullopt when the file cannot be opened, so a missing file never equals any expected
// content, even "".
std::optional<std::string> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put_file(const fs::path& path, std::string_view bytes) {
  // trunc replaces whatever was there before.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// A failed ASSERT here returns only from this helper, not from the calling test.
void expect_written(const Outcome& outcome, const std::string& path) {
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // Exact JSON equality, so any extra or missing field in the answer fails.
  EXPECT_EQ(outcome.value, (json{{"success", true}, {"filePath", path}}));
}

TEST(BackupExport, WritesTheContentExactlyAndAnswersThePath) {
  // Carries a CRLF, an escaped newline, an emoji and Korean text, so any line-ending change or
  // re-encoding would alter the bytes.
  std::string pretty = "{\n  \"title\": \"다솜판\",\n  \"memo\": \"😀\\n\"\r\n}\n";
  std::string large;
  while (large.size() < 3 * 1024 * 1024) large += pretty;
  const struct {
    const char* name;
    std::string file_name;
    std::string content;
  } cases[] = {
      {"proposed korean name", "다솜판백업(26.08.24).json", pretty},
      {"empty content", "empty.json", ""},
      {"several megabytes", "large.json", large},
      {"byte-order mark and NUL kept", "raw.json", std::string("\xEF\xBB\xBF{\0}", 6)},
      {"name with spaces", "my backup.json", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const fs::path target = temp.path() / c.file_name;

    const Outcome outcome = write_backup(target, c.content);

    expect_written(outcome, target.string());
    EXPECT_TRUE(file_bytes(target) == c.content) << "written " << fs::file_size(target) << " bytes, expected "
                                                 << c.content.size();
    // Only the target's name may remain, so any temporary file used while writing must be gone.
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{c.file_name}) << "no helper files are left";
  }
}

TEST(BackupExport, ReplacesAnExistingBackup) {
  TempDir temp;
  const fs::path target = temp.path() / "다솜판백업(26.08.24).json";
  // The old file is far longer than the new contents, so an exact match below proves the file was
  // replaced, not overwritten in place.
  put_file(target, std::string(200000, 'o'));

  expect_written(write_backup(target, "{\"second\":true}"), target.string());
  EXPECT_EQ(file_bytes(target), "{\"second\":true}");

  expect_written(write_backup(target, "{}"), target.string());
  EXPECT_EQ(file_bytes(target), "{}");
}

TEST(BackupExport, LocationThatIsNotALocalPathIsRefused) {
  // A name no other run uses, so that a stray file from elsewhere cannot
  // decide the outcome.
  const std::string name = "backup-from-test-" + std::to_string(::getpid()) + ".json";
  // This is where a relative name would land if it were resolved against the working folder.
  const fs::path stray = fs::current_path() / name;
  // The "~" is not taken as home, and a file: URL is not taken as a path.
  for (const std::string& chosen : {std::string(), name, "./" + name, "../" + name, "~/" + name, "file:///tmp/" + name}) {
    SCOPED_TRACE(chosen);
    const Outcome outcome = write_backup(chosen, "{}");
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_FALSE(fs::exists(stray)) << "written relative to the working folder";
    std::error_code ignored;
    // Removed after each case so a stray file from one case cannot fail the next.
    fs::remove(stray, ignored);
  }
}

TEST(BackupExport, UnwritableLocationFailsWithTheSystemsErrorText) {
  const struct {
    const char* name;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    fs::path (*prepare)(const fs::path& temp);
  } cases[] = {
      {"the chosen path is a folder",
       [](const fs::path& temp) {
         fs::create_directory(temp / "folder.json");
         return temp / "folder.json";
       }},
      {"the parent folder is missing", [](const fs::path& temp) { return temp / "gone" / "backup.json"; }},
      {"a parent is a regular file",
       [](const fs::path& temp) {
         put_file(temp / "plain", "x");
         return temp / "plain" / "backup.json";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const fs::path target = c.prepare(temp.path());

    const Outcome outcome = write_backup(target, "{}");

    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.empty());
    // In the folder case the target stays a folder; in the others nothing is created there.
    EXPECT_FALSE(fs::is_regular_file(target));
  }
}

TEST(BackupExport, FolderWithoutWritePermissionFails) {
  TempDir temp;
  // The teacher's own folder, made read-only by its owner.
  dasompan::testing::give_to_unprivileged(temp.path());
  ::chmod(temp.path().c_str(), 0555);

  const auto answer = dasompan::testing::run_unprivileged([&] {
    const Outcome outcome = write_backup(temp.path() / "backup.json", "{}");
    // The result comes back as JSON text in answer.text and is parsed again below.
    return json{{"ok", outcome.ok}, {"error", outcome.error}}.dump();
  });

  ASSERT_TRUE(answer.ran) << answer.problem;
  const json outcome = json::parse(answer.text);
  EXPECT_EQ(outcome["ok"], false);
  EXPECT_NE(outcome["error"], "");
  // The folder must still be empty after the refused write.
  EXPECT_EQ(fs::directory_iterator(temp.path()), fs::directory_iterator()) << "nothing was written";
}

TEST(BackupExport, PathThatIsNotValidTextIsAnsweredWithReplacementCharacters) {
  TempDir temp;
  const std::string broken_name = "backup-\xC7\xD1\xB1\xDB-\xFF.json";  // EUC-KR and a stray byte
  const fs::path target = temp.path() / broken_name;

  const Outcome outcome = write_backup(target, "{\"a\":1}");

  ASSERT_TRUE(outcome.ok) << outcome.error;
  // The file on disk keeps its raw bytes; only the reported path is rewritten.
  EXPECT_EQ(file_bytes(target), "{\"a\":1}") << "the file keeps its real name";
  ASSERT_TRUE(outcome.value.at("filePath").is_string());
  const std::string answered = outcome.value.at("filePath").get<std::string>();
  EXPECT_TRUE(dasompan::text::is_valid_utf8(answered));
  // Only the prefix and suffix are checked, since how many replacement characters stand for the
  // invalid bytes is not fixed.
  EXPECT_TRUE(answered.starts_with(temp.path().string() + "/backup-\xEF\xBF\xBD")) << answered;
  EXPECT_TRUE(answered.ends_with("-\xEF\xBF\xBD.json")) << answered;
  // nlohmann::json's dump throws on invalid UTF-8 by default, so this proves the answer can be
  // sent.
  EXPECT_NO_THROW((void)outcome.value.dump()) << "the answer must be sendable as JSON";
}

TEST(BackupExport, CanceledDialogAnswersCanceled) {
  // A canceled dialog is a successful Outcome with success false, not an error.
  const Outcome outcome = backup_canceled();
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, (json{{"success", false}, {"canceled", true}}));
}

}  // namespace
