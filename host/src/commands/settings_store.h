#pragma once

#include "commands/file_io.h"
#include "commands/outcome.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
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

// How many copies of each kind are kept: the newest ones, by the date and
// number in their names. A board that finds an unreadable or replaced file
// on many days would otherwise fill the folder with whole boards.
inline constexpr std::size_t kKeptCopiesPerKind = 5;

// "settings file changed on disk and could not be kept aside: <why>"
inline constexpr std::string_view kChangedNotKeptError = "settings file changed on disk and could not be kept aside: ";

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
  //
  // A file that is no longer the one this store last read or wrote (a
  // backup copied over it while the board runs) is first copied aside as a
  // replaced copy, and the answer is {"changedOnDisk": {"path", "name"}} of
  // that copy; the board's document is written all the same. A change that cannot be
  // copied aside refuses the save, so that it is never lost.
  Outcome save(std::string_view content);

  // Copies the settings file, as it is, to settings.<kind>-<date>.json beside
  // it; answers {"path": ...} of the copy (an identical copy of the same day
  // is reused), or null when there is no settings file. Putting an
  // unreadable file aside keeps it from being saved over. Only the newest
  // kKeptCopiesPerKind copies of the kind stay.
  Outcome set_aside(SetAsideKind kind);

  // The text of a copy put aside, by its file name, with the same checks as
  // load (size, UTF-8). Any other name is refused.
  Outcome load_copy(std::string_view name);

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

  // Whether the file at `place` (where saves write) is no longer the one
  // last read or written.
  bool changed_on_disk(const std::filesystem::path& place) const;
  void remember_file(const struct stat& info, std::string_view content);
  void remember_no_file();
  // set_aside's answer for the copy `name`.
  Outcome copy_answer(const std::string& name) const;

  std::filesystem::path folder_;
  NamePicker pick_name_;
  bool kept_ = false;

  // The settings file as this store last read or wrote it. The system's
  // stamps tell at once that it is untouched; the fingerprint of its content
  // tells a file that was only touched (its stamps changed, its bytes not)
  // from one that was written anew.
  struct KnownFile {
    bool known = false;  // a load or a save has told
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};
    std::uint64_t fingerprint = 0;
  };
  KnownFile known_;
};

}  // namespace dasompan::commands
