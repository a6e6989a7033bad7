// The baseline of the save-path benchmark: the plainest way to replace a file
// atomically (write a .tmp beside it, then rename it over the target), with
// no web view, no message passing and no checks in between.
//
//   dasompan_bench_save CONTENT_FILE TARGET_FOLDER
//
// Reads CONTENT_FILE into memory once, then answers one line per line of
// standard input: "save" writes TARGET_FOLDER/settings.json.tmp, renames it
// over TARGET_FOLDER/settings.json and answers the time that took in
// milliseconds; "save durable" does the same with the flushes a power cut
// asks for (the file before the rename, the folder after it), as the host's
// own save does; "quit" or the end of input stops. Any failure is reported
// on standard error and ends the program with status 1.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void die(const std::string& what, int error_number) {
  std::cerr << "dasompan_bench_save: " << what << ": " << std::strerror(error_number) << '\n';
  std::exit(1);
}

std::string read_all(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) die(path, errno);
  std::string out;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      die(path, errno);
    }
    out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return out;
}

void flush_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) die(folder, errno);
  if (::fsync(fd) != 0) die(folder, errno);
  ::close(fd);
}

void write_and_rename(const std::string& bytes, const std::string& temporary, const std::string& target,
                      bool durable) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die(temporary, errno);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      die(temporary, errno);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (durable && ::fsync(fd) != 0) die(temporary, errno);
  if (::close(fd) != 0) die(temporary, errno);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) die(target, errno);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dasompan_bench_save CONTENT_FILE TARGET_FOLDER\n";
    return 2;
  }
  const std::string content = read_all(argv[1]);
  const std::string folder = argv[2];
  const std::string target = folder + "/settings.json";
  const std::string temporary = target + ".tmp";

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    const bool durable = line == "save durable";
    if (line != "save" && !durable) {
      std::cerr << "dasompan_bench_save: unknown request " << line << '\n';
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    write_and_rename(content, temporary, target, durable);
    if (durable) flush_folder(folder);
    const auto end = std::chrono::steady_clock::now();
    std::printf("%.6f\n", std::chrono::duration<double, std::milli>(end - start).count());
    std::fflush(stdout);
  }
  return 0;
}
