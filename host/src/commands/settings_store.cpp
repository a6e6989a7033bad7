#include "commands/settings_store.h"

#include "text/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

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

// A 64-bit FNV-1a fingerprint of a document: enough to tell a file that was
// only touched from one written anew; it never has to resist a forger.
std::uint64_t fingerprint_of(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A copy put aside: settings.<kind>-YYYY-MM-DD.json, or with -<n> (n >= 2)
// after the date for the further copies of a day.
struct CopyName {
  std::string name;
  std::string date;
  int number = 1;
};

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<CopyName> parse_copy_name(std::string_view entry, std::string_view kind) {
  const std::string prefix = "settings." + std::string(kind) + "-";
  constexpr std::string_view kExtension = ".json";
  constexpr std::size_t kDateLength = 10;
  if (entry.size() < prefix.size() + kDateLength + kExtension.size() || entry.substr(0, prefix.size()) != prefix ||
      entry.substr(entry.size() - kExtension.size()) != kExtension) {
    return std::nullopt;
  }
  const std::string_view date = entry.substr(prefix.size(), kDateLength);
  if (!all_digits(date.substr(0, 4)) || date[4] != '-' || !all_digits(date.substr(5, 2)) || date[7] != '-' ||
      !all_digits(date.substr(8, 2))) {
    return std::nullopt;
  }
  std::string_view rest = entry.substr(prefix.size() + kDateLength);
  rest.remove_suffix(kExtension.size());
  CopyName copy{std::string(entry), std::string(date), 1};
  if (rest.empty()) return copy;
  // "-<n>", written as the copy's number is written: no leading zero, 2 up.
  constexpr std::size_t kMostDigits = 9;
  rest.remove_prefix(1);
  if (entry[prefix.size() + kDateLength] != '-' || !all_digits(rest) || rest[0] == '0' || rest.size() > kMostDigits) {
    return std::nullopt;
  }
  copy.number = std::stoi(std::string(rest));
  if (copy.number < 2) return std::nullopt;
  return copy;
}

// The entries of `folder` named as copies of `kind`, whatever they are.
std::vector<CopyName> copies_in(int folder, std::string_view kind) {
  std::vector<CopyName> copies;
  const int listing = ::dup(folder);
  if (listing < 0) return copies;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return copies;
  }
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    if (auto copy = parse_copy_name(entry->d_name, kind)) copies.push_back(std::move(*copy));
  }
  ::closedir(entries);
  return copies;
}

bool is_regular_file(int folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// Removes all but the newest kKeptCopiesPerKind copies of `kind`: files
// only, never a link or a folder that happens to bear such a name.
void remove_older_copies(int folder, std::string_view kind) {
  std::vector<CopyName> copies = copies_in(folder, kind);
  copies.erase(std::remove_if(copies.begin(), copies.end(),
                              [folder](const CopyName& copy) { return !is_regular_file(folder, copy.name); }),
               copies.end());
  if (copies.size() <= kKeptCopiesPerKind) return;
  std::sort(copies.begin(), copies.end(), [](const CopyName& a, const CopyName& b) {
    return a.date != b.date ? a.date > b.date : a.number > b.number;
  });
  for (std::size_t i = kKeptCopiesPerKind; i < copies.size(); ++i) ::unlinkat(folder, copies[i].name.c_str(), 0);
}

bool is_copy_name(std::string_view name) {
  return parse_copy_name(name, set_aside_kind_name(SetAsideKind::Unreadable)).has_value() ||
         parse_copy_name(name, set_aside_kind_name(SetAsideKind::Replaced)).has_value();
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

namespace {

// Reads a whole settings document from `file`, `shown` naming it in errors:
// answers its text, checked for size before anything is read (a file of
// gigabytes would take the memory and the start with it) and for UTF-8.
// `info` receives what the system said of the file.
Outcome read_document(int file, const std::filesystem::path& shown, struct stat& info) {
  if (::fstat(file, &info) != 0) return Outcome::failure(describe_errno(shown, errno));
  if (static_cast<std::uintmax_t>(info.st_size) > kSettingsSizeLimit) {
    return Outcome::failure(too_large_error(static_cast<std::uintmax_t>(info.st_size)));
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  if (const int error = read_to_end(file, bytes, kSettingsSizeLimit)) {
    // Grown past the limit while being read.
    if (error == EFBIG && ::fstat(file, &info) == 0) {
      return Outcome::failure(too_large_error(static_cast<std::uintmax_t>(info.st_size)));
    }
    return Outcome::failure(describe_errno(shown, error));
  }
  if (!text::is_valid_utf8(bytes)) return Outcome::failure(std::string(kInvalidUtf8Error));
  return Outcome::success(std::move(bytes));
}

}  // namespace

Outcome SettingsStore::load() {
  // Every way out but a successful read keeps the file from being saved over.
  kept_ = true;
  known_ = KnownFile{};
  auto folder = open_folder();
  if (auto* error = std::get_if<std::string>(&folder)) return Outcome::failure(std::move(*error));
  auto opened = open_settings_file(std::get<FileDescriptor>(folder).get());
  if (auto* error = std::get_if<std::string>(&opened)) return Outcome::failure(std::move(*error));
  const FileDescriptor& file = std::get<FileDescriptor>(opened);
  if (!file) {
    kept_ = false;
    remember_no_file();
    return Outcome::success(nullptr);
  }
  struct stat info {};
  Outcome read = read_document(file.get(), file_path(), info);
  if (!read.ok) return read;
  kept_ = false;
  remember_file(info, read.value.get_ref<const std::string&>());
  return read;
}

Outcome SettingsStore::load_copy(std::string_view name) {
  if (!is_copy_name(name)) return Outcome::failure("not a copy of the settings file: " + std::string(name));
  auto folder = open_folder();
  if (auto* error = std::get_if<std::string>(&folder)) return Outcome::failure(std::move(*error));
  const std::filesystem::path path = folder_ / std::string(name);
  // Only a file the store made itself: never through a link.
  FileDescriptor file(::openat(std::get<FileDescriptor>(folder).get(), std::string(name).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return Outcome::failure(describe_errno(path, errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Outcome::failure(describe_errno(path, errno));
  if (!S_ISREG(info.st_mode)) return Outcome::failure(path.string() + ": not a regular file");
  return read_document(file.get(), path, info);
}

void SettingsStore::remember_file(const struct stat& info, std::string_view content) {
  known_.known = true;
  known_.exists = true;
  known_.device = info.st_dev;
  known_.inode = info.st_ino;
  known_.size = info.st_size;
  known_.modified = info.st_mtim;
  known_.changed = info.st_ctim;
  known_.fingerprint = fingerprint_of(content);
}

void SettingsStore::remember_no_file() {
  known_ = KnownFile{};
  known_.known = true;
}

bool SettingsStore::changed_on_disk(const std::filesystem::path& place) const {
  // Before the first load or save there is nothing to compare with.
  if (!known_.known) return false;
  struct stat now {};
  // Gone, or out of reach: there is nothing to keep either way.
  if (::stat(place.c_str(), &now) != 0) return false;
  if (!known_.exists) return true;
  // Every write through any path changes the stamps, and a copy put in the
  // file's place is another file. Only a copy of the same size written over
  // it within the same tick of the file system's clock as the store's own
  // write would pass unseen; a teacher's restore comes seconds later.
  if (now.st_dev == known_.device && now.st_ino == known_.inode && now.st_size == known_.size &&
      same_time(now.st_mtim, known_.modified) && same_time(now.st_ctim, known_.changed)) {
    return false;
  }
  if (now.st_size != known_.size) return true;
  // Same size, other stamps: touched, or written anew. The content tells.
  FileDescriptor file(::open(place.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return true;
  std::string bytes;
  if (read_to_end(file.get(), bytes, kSettingsSizeLimit) != 0) return true;
  return fingerprint_of(bytes) != known_.fingerprint;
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

  // Checked at the last moment before the rename: a file put in place while
  // the board runs (a backup copied over it) is the teacher's and is kept.
  nlohmann::json changed_copy;
  ReplaceSteps steps;
  steps.before_rename = [&]() -> std::optional<std::string> {
    if (!changed_on_disk(place)) return std::nullopt;
    Outcome copy = set_aside(SetAsideKind::Replaced);
    if (!copy.ok) return std::string(kChangedNotKeptError) + copy.error;
    // Null when the file went away meanwhile: then there is nothing to tell.
    if (copy.value.is_object()) {
      changed_copy = std::move(copy.value);
      // The board asks for the copy by this name (load_copy).
      changed_copy["name"] = std::filesystem::path(changed_copy["path"].get<std::string>()).filename().string();
    }
    return std::nullopt;
  };
  struct stat written {};
  steps.replaced = &written;
  auto error = replace_file(place.parent_path(), name, content, pick_name_, steps);
  // Once renamed, the file is this content, even if a later step failed.
  if (written.st_ino != 0) remember_file(written, content);
  if (error) return Outcome::failure(*error);

  // Earlier versions wrote through this fixed name; a file of theirs left
  // behind is only clutter now. Never a folder, never through a link.
  const int settings_folder = std::get<FileDescriptor>(folder).get();
  struct stat legacy {};
  if (::fstatat(settings_folder, kLegacyTemporaryName, &legacy, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(legacy.st_mode)) {
    ::unlinkat(settings_folder, kLegacyTemporaryName, 0);
  }
  if (changed_copy.is_object()) return Outcome::success({{"changedOnDisk", std::move(changed_copy)}});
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
  // at it: one copy a day, not one a start. Older copies go first, so that
  // a copy found again is one that stays. A new copy takes the number after
  // the day's highest, never a gap that an older copy's removal left, so
  // that the newest copy always has the highest name.
  const std::string_view kind_name = set_aside_kind_name(kind);
  remove_older_copies(directory, kind_name);
  const std::string date = local_date();
  int highest = 0;
  for (const CopyName& copy : copies_in(directory, kind_name)) {
    if (copy.date != date) continue;
    highest = std::max(highest, copy.number);
    if (holds_same_bytes(directory, copy.name, source.get(), info.st_size)) return copy_answer(copy.name);
  }
  const std::string stem = "settings." + std::string(kind_name) + "-" + date;
  constexpr int kAttempts = 100;
  for (int number = highest + 1; number <= highest + kAttempts; ++number) {
    const std::string name = stem + (number == 1 ? "" : "-" + std::to_string(number)) + ".json";
    const std::filesystem::path path = folder_ / name;
    const int fd = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno != EEXIST) return Outcome::failure(describe_errno(path, errno));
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
    remove_older_copies(directory, kind_name);
    return copy_answer(name);
  }
  return Outcome::failure(describe_errno(folder_ / (stem + "-*.json"), EEXIST));
}

Outcome SettingsStore::copy_answer(const std::string& name) const {
  return Outcome::success({{"path", text::repair_utf8((folder_ / name).string())}});
}

}  // namespace dasompan::commands
