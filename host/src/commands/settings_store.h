#pragma once

#include "commands/file_io.h"
#include "commands/outcome.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace dasompan::commands {

// The largest settings file the board reads or writes. A board holding more
// than this is a board that would take seconds to load and save and could
// freeze the start; a file beyond it is never read into memory.
inline constexpr std::size_t kSettingsSizeLimit = 32 * 1024 * 1024;

inline constexpr std::string_view kInvalidUtf8Error = "stream did not contain valid UTF-8";
inline constexpr std::string_view kSettingsKeptError = "settings file kept: it could not be read at start";

// "settings file too large: <size> bytes (limit 33554432)"
std::string too_large_error(std::uintmax_t size);

// Why a copy of the settings file is put aside: it could not be read, or the
// board is about to replace it with another document.
enum class SetAsideKind { Unreadable, Replaced };

std::string_view set_aside_kind_name(SetAsideKind kind);

// The board's settings file: `settings.json` in the application's data
// folder. Saves go through a temporary file of their own beside the file they
// replace, flushed to the disk and renamed over it, so that a crash or a
// power cut at any moment leaves either the old document or the new one,
// whole. A settings.json that is a symbolic link stays one: the file it
// points to is replaced.
//
// Not thread-safe: one thread at a time (the settings queue's worker).
class SettingsStore {
 public:
  // Picks the part of a temporary file's name that makes it unique.
  using NamePicker = std::function<std::string()>;

  explicit SettingsStore(std::filesystem::path folder, NamePicker pick_name = random_name_part);

  // The file's text (possibly empty), or null when there is no file. Any
  // other failure is an error, never null: the board takes null for a first
  // start and would put the example board in the teacher's board's place.
  // A load never creates the file. A failed load keeps the file (see save);
  // a successful one lets saves through again.
  Outcome load();

  // Replaces the file with `content`, byte for byte; answers null. Refused
  // while the file is kept because it could not be read.
  Outcome save(std::string_view content);

  // Copies the settings file, as it is, to settings.<kind>-<date>.json beside
  // it; answers {"path": ...} of the copy (an identical copy of the same day
  // is reused), or null when there is no settings file. Putting an
  // unreadable file aside keeps it from being saved over.
  Outcome set_aside(SetAsideKind kind);

  // True while saves are refused because the file could not be read.
  bool kept() const { return kept_; }

  std::filesystem::path file_path() const { return folder_ / "settings.json"; }

  // Six letters or digits, from the system's random source.
  static std::string random_name_part();

 private:
  // Opens the folder, creating it (and its parents) on every call: a teacher
  // or a cleaning tool may have removed it while the board runs.
  std::variant<FileDescriptor, std::string> open_folder() const;

  // Opens settings.json for reading: a missing file answers an empty
  // descriptor, anything that is not a readable regular file an error.
  std::variant<FileDescriptor, std::string> open_settings_file(int folder) const;

  std::filesystem::path folder_;
  NamePicker pick_name_;
  bool kept_ = false;
};

}  // namespace dasompan::commands
