#include "commands/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dasompan::commands {

std::string describe_errno(const std::filesystem::path& path, int error_number) {
  return path.string() + ": " + std::strerror(error_number);
}

std::optional<std::string> write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return describe_errno(path, errno);

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      ::close(fd);
      return describe_errno(path, error_number);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // close() is where some file systems report a full disk.
  if (::close(fd) != 0) return describe_errno(path, errno);
  return std::nullopt;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return describe_errno(path, errno);

  out.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      ::close(fd);
      return describe_errno(path, error_number);
    }
    out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return std::nullopt;
}

}  // namespace dasompan::commands
