#include "commands/file_io.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace dasompan::commands {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::close_checked() {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close() fails: never retry it.
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

std::string describe_errno(const std::filesystem::path& path, int error_number) {
  return path.string() + ": " + std::strerror(error_number);
}

int write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

int read_to_end(int fd, std::string& out, std::size_t limit) {
  out.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (static_cast<std::size_t>(got) > limit - out.size()) return EFBIG;
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

std::variant<std::filesystem::path, std::string> follow_links(const std::filesystem::path& path) {
  // The same bound as the kernel's, so that a loop fails here as it would
  // on open().
  constexpr int kMostLinks = 40;
  std::filesystem::path current = path;
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;
      return describe_errno(current, errno);
    }
    if (!S_ISLNK(info.st_mode)) return current;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return current.string() + ": " + error.message();
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return describe_errno(path, ELOOP);
}

bool is_replacement_name(std::string_view entry, std::string_view name) {
  constexpr std::size_t kPartLength = 6;
  const std::size_t prefix = name.size() + 2;
  if (entry.size() != prefix + kPartLength || entry[0] != '.' || entry.substr(1, name.size()) != name ||
      entry[prefix - 1] != '.') {
    return false;
  }
  for (const char c : entry.substr(prefix)) {
    const bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

int sync_folder(int folder) {
  if (::fsync(folder) == 0) return 0;
  return errno == EINVAL ? 0 : errno;
}

namespace {

// Removes what interrupted replacements of `name` left in the folder: only
// regular files of the temporary pattern, never a link or a folder.
void remove_leftovers(int folder, std::string_view name) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    if (!is_replacement_name(entry->d_name, name)) continue;
    struct stat info {};
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

}  // namespace

std::optional<std::string> replace_file(const std::filesystem::path& folder, const std::string& name,
                                        std::string_view bytes, const std::function<std::string()>& pick_name,
                                        const ReplaceSteps& steps) {
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory) return describe_errno(folder, errno);

  // A folder in the file's place would only refuse the rename at the end,
  // after the whole document has been written for nothing.
  struct stat existing {};
  if (::fstatat(directory.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) {
    return describe_errno(folder / name, EISDIR);
  }

  // O_EXCL with O_NOFOLLOW: a name that is taken, by a file or by a link
  // planted to redirect the write, is never opened; another name is tried.
  constexpr int kAttempts = 100;
  std::string temporary;
  FileDescriptor file;
  for (int attempt = 0; attempt < kAttempts && !file; ++attempt) {
    temporary = "." + name + "." + pick_name();
    const int fd = ::openat(directory.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
    if (fd < 0 && errno != EEXIST) return describe_errno(folder / temporary, errno);
    file = FileDescriptor(fd);
  }
  if (!file) return describe_errno(folder / ("." + name + ".*"), EEXIST);

  int error = write_all(file.get(), bytes);
  // Without the flush, a power cut soon after the rename can leave an empty
  // file under the settings file's name on some file systems.
  if (error == 0 && ::fsync(file.get()) != 0) error = errno;
  if (const int closed = file.close_checked(); error == 0) error = closed;
  if (error == 0 && steps.before_rename) {
    if (auto refused = steps.before_rename()) {
      ::unlinkat(directory.get(), temporary.c_str(), 0);
      return refused;
    }
  }
  if (error == 0 && ::renameat(directory.get(), temporary.c_str(), directory.get(), name.c_str()) != 0) {
    const int renamed = errno;
    ::unlinkat(directory.get(), temporary.c_str(), 0);
    return describe_errno(folder / name, renamed);
  }
  if (error != 0) {
    ::unlinkat(directory.get(), temporary.c_str(), 0);
    return describe_errno(folder / temporary, error);
  }
  // The rename itself is only lasting once the folder is on the disk.
  // Taken after the rename, which changes the file's change time on some
  // file systems, and before anything else can fail: the file is replaced
  // from here on, whatever the answer.
  if (steps.replaced != nullptr && ::fstatat(directory.get(), name.c_str(), steps.replaced, AT_SYMLINK_NOFOLLOW) != 0) {
    *steps.replaced = {};
  }
  if (const int synced = sync_folder(directory.get())) return describe_errno(folder, synced);

  remove_leftovers(directory.get(), name);
  return std::nullopt;
}

std::optional<std::string> write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file) return describe_errno(path, errno);
  if (const int error = write_all(file.get(), bytes)) return describe_errno(path, error);
  // close() is where some file systems report a full disk.
  if (const int error = file.close_checked()) return describe_errno(path, error);
  return std::nullopt;
}

}  // namespace dasompan::commands
