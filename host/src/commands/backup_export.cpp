/*
 * Writes an exported backup to the teacher's chosen absolute path, or answers a canceled dialog,
 * and shapes both as command outcomes.
 */
#include "commands/backup_export.h"

#include "commands/file_io.h"
#include "text/utf8.h"

namespace dasompan::commands {

Outcome write_backup(const std::filesystem::path& chosen, std::string_view content) {
  if (chosen.empty() || !chosen.is_absolute()) {
    return Outcome::failure("the chosen location is not a local file path");
  }
  if (auto error = write_whole_file(chosen, content)) return Outcome::failure(*error);
  // The path text goes through text::repair_utf8 before it enters the JSON answer.
  return Outcome::success({{"success", true}, {"filePath", text::repair_utf8(chosen.string())}});
}

Outcome backup_canceled() { return Outcome::success({{"success", false}, {"canceled", true}}); }

}  // namespace dasompan::commands
