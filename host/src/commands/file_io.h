#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace dasompan::commands {

// An open file descriptor, closed when it goes out of scope. Closing to check
// for errors (a full disk is sometimes only reported there) goes through
// close_checked().
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

  // Closes now and answers the errno of a failed close, or 0.
  int close_checked();

 private:
  int fd_ = -1;
};

// Writes `bytes` to `path`, creating or truncating it. Answers the system's
// description of the failure, or nothing on success.
std::optional<std::string> write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// Writes all of `bytes` to `fd`. Answers 0 or the errno of the failure.
int write_all(int fd, std::string_view bytes);

// Reads `fd` from its current offset to its end into `out`, but never more
// than `limit` bytes: answers 0, EFBIG when there was more than that, or the
// errno of a failed read.
int read_to_end(int fd, std::string& out, std::size_t limit);

// Where the bytes of `path` are: `path` itself, or, when it is a symbolic
// link, the end of its chain of links, which may not exist yet. Answers the
// path or the error (a loop of links, a folder that cannot be searched).
std::variant<std::filesystem::path, std::string> follow_links(const std::filesystem::path& path);

// Replaces `folder`/`name` with `bytes` so that a crash at any moment leaves
// the old file or the new one, whole: a temporary file of its own beside it
// (".<name>.<part>", never an existing name, never through a link), written,
// flushed to the disk, renamed over the file, and the folder flushed too. On
// any failure the temporary file is removed and the old file stays as it
// was. After a success, temporary files that earlier, interrupted
// replacements left behind are removed. `pick_name` answers the unique part
// of the temporary name; it is asked again when a name is taken.
//
// `before_rename`, when given, runs once the new content is on the disk and
// just before the rename, so that what it looks at can hardly change before
// the file is replaced; an error text from it stops the replacement. Once the
// rename is done, `replaced` (when given) receives what the system says of
// the new file under its name (all zero if it could not be asked), even if
// a later step fails.
struct ReplaceSteps {
  std::function<std::optional<std::string>()> before_rename;
  struct stat* replaced = nullptr;
};
std::optional<std::string> replace_file(const std::filesystem::path& folder, const std::string& name,
                                        std::string_view bytes, const std::function<std::string()>& pick_name,
                                        const ReplaceSteps& steps = {});

// Whether `entry` is a temporary file name that replace_file uses for `name`
// with a six-letter unique part.
bool is_replacement_name(std::string_view entry, std::string_view name);

// Flushes a folder's entries (a rename, a new file) to the disk. Answers 0 or
// the errno; file systems that cannot flush a folder count as done.
int sync_folder(int folder);

// "<path>: <what the system said>", for errors that name a file.
std::string describe_errno(const std::filesystem::path& path, int error_number);

}  // namespace dasompan::commands
