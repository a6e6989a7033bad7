#include "commands/settings_store.h"

#include "text/utf8.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace dasompan::commands {
namespace {

constexpr const char* kFileName = "settings.json";
// Where saves of earlier versions wrote before the rename.
constexpr const char* kLegacyTemporaryName = "settings.json.tmp";

// Today in the computer's time zone, "YYYY-MM-DD": the date a teacher would
// look for among the copies.
std::string local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm parts {};
  ::localtime_r(&now, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

// Answers whether the regular file `name` in `folder` holds exactly the bytes
// of `source`, comparing piece by piece so that no file is held in memory.
bool holds_same_bytes(int folder, const std::string& name, int source, off_t source_size) {
  FileDescriptor copy(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!copy || ::fstat(copy.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != source_size) {
    return false;
  }
  constexpr std::size_t kPiece = 64 * 1024;
  std::string ours(kPiece, '\0');
  std::string theirs(kPiece, '\0');
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(source, ours.data(), kPiece, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    std::size_t matched = 0;
    while (matched < static_cast<std::size_t>(got)) {
      const ssize_t other = ::pread(copy.get(), theirs.data(), static_cast<std::size_t>(got) - matched,
                                    at + static_cast<off_t>(matched));
      if (other < 0 && errno == EINTR) continue;
      if (other <= 0) return false;
      if (std::memcmp(ours.data() + matched, theirs.data(), static_cast<std::size_t>(other)) != 0) return false;
      matched += static_cast<std::size_t>(other);
    }
    if (got == 0) {
      // Both ended here only if the copy has nothing more either.
      char extra = 0;
      return ::pread(copy.get(), &extra, 1, at) == 0;
    }
    at += got;
  }
}

// Copies `source` into the new, empty file `copy`, streamed, and flushes it
// to the disk. Answers 0 or the errno.
int copy_bytes(int source, int copy) {
  std::string piece(64 * 1024, '\0');
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(source, piece.data(), piece.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    if (const int error = write_all(copy, std::string_view(piece.data(), static_cast<std::size_t>(got)))) return error;
    at += got;
  }
  return ::fsync(copy) == 0 ? 0 : errno;
}

}  // namespace

std::string too_large_error(std::uintmax_t size) {
  return "settings file too large: " + std::to_string(size) + " bytes (limit " + std::to_string(kSettingsSizeLimit) +
         ")";
}

std::string_view set_aside_kind_name(SetAsideKind kind) {
  switch (kind) {
    case SetAsideKind::Unreadable: return "unreadable";
    case SetAsideKind::Replaced: return "replaced";
  }
  return "replaced";
}

SettingsStore::SettingsStore(std::filesystem::path folder, NamePicker pick_name)
    : folder_(std::move(folder)), pick_name_(std::move(pick_name)) {}

std::string SettingsStore::random_name_part() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::size_t kLetters = sizeof kAlphabet - 1;
  unsigned char noise[6];
  if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise)) {
    std::random_device device;
    for (unsigned char& byte : noise) byte = static_cast<unsigned char>(device());
  }
  std::string part;
  for (const unsigned char byte : noise) part += kAlphabet[byte % kLetters];
  return part;
}

std::variant<FileDescriptor, std::string> SettingsStore::open_folder() const {
  if (folder_.empty()) return std::string("the application data folder could not be determined");
  if (const std::filesystem::path parent = folder_.parent_path(); !parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return folder_.string() + ": " + error.message();
  }
  // The folder holds the pupils' names and, in webview/, the board's local
  // storage: only its owner may look in. The parents are the system's or the
  // user's and stay as they are.
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return describe_errno(folder_, errno);
  FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return describe_errno(folder_, errno);
  struct stat info {};
  if (::fstat(folder.get(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
    // Only taken away, never given: a folder its owner made read-only stays so.
    ::fchmod(folder.get(), info.st_mode & 07700);
  }
  return folder;
}

std::variant<FileDescriptor, std::string> SettingsStore::open_settings_file(int folder) const {
  // O_NONBLOCK: a pipe in the file's place must not stop the worker for good.
  const int fd = ::openat(folder, kFileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error != ENOENT) return describe_errno(file_path(), error);
    // Missing means missing: a link to a file that is not there (an unplugged
    // drive, a moved folder) is not a first start.
    struct stat link {};
    if (::fstatat(folder, kFileName, &link, AT_SYMLINK_NOFOLLOW) != 0) return FileDescriptor();
    std::error_code ignored;
    return file_path().string() + " -> " + std::filesystem::read_symlink(file_path(), ignored).string() + ": " +
           std::strerror(ENOENT);
  }
  FileDescriptor file(fd);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return describe_errno(file_path(), errno);
  if (S_ISDIR(info.st_mode)) return describe_errno(file_path(), EISDIR);
  if (!S_ISREG(info.st_mode)) return file_path().string() + ": not a regular file";
  return file;
}

Outcome SettingsStore::load() {
  // Every way out but a successful read keeps the file from being saved over.
  kept_ = true;
  auto folder = open_folder();
  if (auto* error = std::get_if<std::string>(&folder)) return Outcome::failure(std::move(*error));
  auto opened = open_settings_file(std::get<FileDescriptor>(folder).get());
  if (auto* error = std::get_if<std::string>(&opened)) return Outcome::failure(std::move(*error));
  const FileDescriptor& file = std::get<FileDescriptor>(opened);
  if (!file) {
    kept_ = false;
    return Outcome::success(nullptr);
  }

  // The size is checked before anything is read: a file of gigabytes would
  // take the memory and the start with it.
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Outcome::failure(describe_errno(file_path(), errno));
  if (static_cast<std::uintmax_t>(info.st_size) > kSettingsSizeLimit) {
    return Outcome::failure(too_large_error(static_cast<std::uintmax_t>(info.st_size)));
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  if (const int error = read_to_end(file.get(), bytes, kSettingsSizeLimit)) {
    // Grown past the limit while being read.
    if (error == EFBIG && ::fstat(file.get(), &info) == 0) {
      return Outcome::failure(too_large_error(static_cast<std::uintmax_t>(info.st_size)));
    }
    return Outcome::failure(describe_errno(file_path(), error));
  }
  if (!text::is_valid_utf8(bytes)) return Outcome::failure(std::string(kInvalidUtf8Error));
  kept_ = false;
  return Outcome::success(std::move(bytes));
}

Outcome SettingsStore::save(std::string_view content) {
  if (kept_) return Outcome::failure(std::string(kSettingsKeptError));
  if (content.size() > kSettingsSizeLimit) return Outcome::failure(too_large_error(content.size()));
  auto folder = open_folder();
  if (auto* error = std::get_if<std::string>(&folder)) return Outcome::failure(std::move(*error));

  // A settings.json that is a link stays one: the file it points to is
  // replaced, with the temporary file beside that file so the rename stays
  // on one file system. A link to a file that is not there yet creates it,
  // as long as its folder exists.
  auto target = follow_links(file_path());
  if (auto* error = std::get_if<std::string>(&target)) return Outcome::failure(std::move(*error));
  const std::filesystem::path& place = std::get<std::filesystem::path>(target);
  const std::string name = place.filename().string();
  if (name.empty() || name == "." || name == "..") return Outcome::failure(describe_errno(place, EISDIR));
  if (auto error = replace_file(place.parent_path(), name, content, pick_name_)) return Outcome::failure(*error);

  // Earlier versions wrote through this fixed name; a file of theirs left
  // behind is only clutter now. Never a folder, never through a link.
  const int settings_folder = std::get<FileDescriptor>(folder).get();
  struct stat legacy {};
  if (::fstatat(settings_folder, kLegacyTemporaryName, &legacy, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(legacy.st_mode)) {
    ::unlinkat(settings_folder, kLegacyTemporaryName, 0);
  }
  return Outcome::success(nullptr);
}

Outcome SettingsStore::set_aside(SetAsideKind kind) {
  // The board asks for this when it could not use the file: from then on
  // the file must stay as it is, whatever the copy's fate.
  if (kind == SetAsideKind::Unreadable) kept_ = true;

  auto folder = open_folder();
  if (auto* error = std::get_if<std::string>(&folder)) return Outcome::failure(std::move(*error));
  const int directory = std::get<FileDescriptor>(folder).get();
  auto opened = open_settings_file(directory);
  if (auto* error = std::get_if<std::string>(&opened)) return Outcome::failure(std::move(*error));
  const FileDescriptor& source = std::get<FileDescriptor>(opened);
  if (!source) return Outcome::success(nullptr);
  struct stat info {};
  if (::fstat(source.get(), &info) != 0) return Outcome::failure(describe_errno(file_path(), errno));

  // An unreadable file stays unreadable on every start until someone looks
  // at it: one copy a day, not one a start.
  const std::string stem = "settings." + std::string(set_aside_kind_name(kind)) + "-" + local_date();
  constexpr int kMostCopiesADay = 1000;
  for (int number = 1; number <= kMostCopiesADay; ++number) {
    const std::string name = stem + (number == 1 ? "" : "-" + std::to_string(number)) + ".json";
    const std::filesystem::path path = folder_ / name;
    const nlohmann::json answer = {{"path", text::repair_utf8(path.string())}};
    const int fd = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno != EEXIST) return Outcome::failure(describe_errno(path, errno));
      if (holds_same_bytes(directory, name, source.get(), info.st_size)) return Outcome::success(answer);
      continue;
    }
    FileDescriptor copy(fd);
    int error = copy_bytes(source.get(), copy.get());
    if (const int closed = copy.close_checked(); error == 0) error = closed;
    if (error == 0) error = sync_folder(directory);
    if (error != 0) {
      ::unlinkat(directory, name.c_str(), 0);
      return Outcome::failure(describe_errno(path, error));
    }
    return Outcome::success(answer);
  }
  return Outcome::failure(describe_errno(folder_ / (stem + "-*.json"), EEXIST));
}

}  // namespace dasompan::commands
