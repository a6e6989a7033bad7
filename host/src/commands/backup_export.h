#pragma once

#include "commands/outcome.h"

#include <filesystem>
#include <string_view>

namespace dasompan::commands {

// Writes the backup straight to the chosen file (no temporary file: a failed
// export may leave a partial file there, but the board's own data is never
// touched). Answers {success: true, filePath} or the system's error text.
Outcome write_backup(const std::filesystem::path& chosen, std::string_view content);

// The answer when the teacher closes the save dialog without choosing.
Outcome backup_canceled();

}  // namespace dasompan::commands
