#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dasompan::commands {

// Writes `bytes` to `path`, creating or truncating it. Answers the system's
// description of the failure, or nothing on success.
std::optional<std::string> write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// Reads the whole file into `out`. Answers the failure, or nothing on success.
std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string& out);

// "<path>: <what the system said>", for errors that name a file.
std::string describe_errno(const std::filesystem::path& path, int error_number);

}  // namespace dasompan::commands
