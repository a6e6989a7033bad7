#pragma once

#include "commands/outcome.h"

#include <filesystem>
#include <string_view>

namespace dasompan::commands {

inline constexpr std::string_view kInvalidUtf8Error = "stream did not contain valid UTF-8";

// The board's settings file: `settings.json` in the application's data
// folder, replaced through `settings.json.tmp` and a rename so that a crash at
// any moment leaves either the old document or the new one, whole.
class SettingsStore {
 public:
  explicit SettingsStore(std::filesystem::path folder);

  // The file's text (possibly empty), or null when there is no file yet.
  // A load never creates the file.
  Outcome load() const;

  // Replaces the file with `content`, byte for byte; answers null.
  Outcome save(std::string_view content) const;

  std::filesystem::path file_path() const { return folder_ / "settings.json"; }
  std::filesystem::path temporary_path() const { return folder_ / "settings.json.tmp"; }

 private:
  // Creates the folder (and its parents) on every call: a teacher or a
  // cleaning tool may have removed it while the board runs.
  Outcome ensure_folder() const;

  std::filesystem::path folder_;
};

}  // namespace dasompan::commands
