#include "commands/settings_store.h"

#include "commands/file_io.h"
#include "text/utf8.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace dasompan::commands {

SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

Outcome SettingsStore::ensure_folder() const {
  if (folder_.empty()) return Outcome::failure("the application data folder could not be determined");
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return Outcome::failure(folder_.string() + ": " + error.message());
  return Outcome::success();
}

Outcome SettingsStore::load() const {
  if (Outcome folder = ensure_folder(); !folder.ok) return folder;

  const std::filesystem::path path = file_path();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Outcome::success(nullptr);

  std::string bytes;
  if (auto error = read_whole_file(path, bytes)) return Outcome::failure(*error);
  if (!text::is_valid_utf8(bytes)) return Outcome::failure(std::string(kInvalidUtf8Error));
  return Outcome::success(std::move(bytes));
}

Outcome SettingsStore::save(std::string_view content) const {
  if (Outcome folder = ensure_folder(); !folder.ok) return folder;

  const std::filesystem::path temporary = temporary_path();
  if (auto error = write_whole_file(temporary, content)) return Outcome::failure(*error);
  // rename() replaces the old file in one step: readers see the old document
  // or the new one, never a mix. A refused rename leaves the old file alone.
  if (std::rename(temporary.c_str(), file_path().c_str()) != 0) {
    return Outcome::failure(describe_errno(file_path(), errno));
  }
  return Outcome::success(nullptr);
}

}  // namespace dasompan::commands
