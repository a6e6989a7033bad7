// A save can be cut off at any instant (power loss, the process killed from
// the task manager). Whatever instant that is, the settings file must hold
// one whole document: the previous one or the new one.

#include "commands/settings_store.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dasompan::commands::Outcome;
using dasompan::commands::SettingsStore;
using dasompan::testing::TempFolder;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A board-like document of roughly `size` bytes. `tag` goes into every
// record, so that any stretch of A differs from the same stretch of B.
std::string document(std::size_t size, std::string_view tag) {
  std::string text = "{\"doc\":\"" + std::string(tag) + "\",\"items\":[";
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += "{\"n\":" + std::to_string(i) + ",\"tag\":\"" + std::string(tag) + "\",\"memo\":\"다솜판 😀\"},";
  }
  text += "{}]}";
  return text;
}

const char* which(const std::string& bytes, const std::string& a, const std::string& b) {
  if (bytes == a) return "A";
  if (bytes == b) return "B";
  return nullptr;
}

// Saves A and B in turn until killed; reports on `ready` once the first save
// is complete.
[[noreturn]] void run_saver(const fs::path& folder, const std::string& a, const std::string& b, int ready,
                            bool start_with_b) {
  ::alarm(60);  // never outlive a parent that died without killing us
  SettingsStore store(folder);
  for (long i = 0; i < 1000000; ++i) {
    const bool use_b = (i % 2 == 0) == start_with_b;
    if (!store.save(use_b ? b : a).ok) ::_exit(3);
    if (i == 0) {
      const char byte = 1;
      if (::write(ready, &byte, 1) != 1) ::_exit(4);
      ::close(ready);
    }
  }
  ::_exit(0);
}

TEST(SettingsCrash, KilledSaveLeavesOneWholeDocument) {
  std::uint32_t seed = std::random_device{}();
  if (const char* fixed = std::getenv("DASOMPAN_CRASH_SEED")) seed = static_cast<std::uint32_t>(std::stoul(fixed));
  std::cout << "[ SEED     ] DASOMPAN_CRASH_SEED=" << seed << "\n";
  SCOPED_TRACE("DASOMPAN_CRASH_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pause_us(0, 30000);

  const std::string a = document(1536 * 1024, "A");
  const std::string b = document(1024 * 1024 + 333, "B");
  ASSERT_NE(a.size(), b.size());

  // One folder for every round, so that a round also starts from whatever
  // half-written temporary files the previous kills left behind.
  TempFolder temp("dasompan-crash");
  const fs::path folder = temp.path() / "data";
  SettingsStore reader(folder);

  int saw_a = 0, saw_b = 0;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);

    std::cout.flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      run_saver(folder, a, b, pipe_ends[1], round % 2 == 1);
    }
    ::close(pipe_ends[1]);

    char byte = 0;
    ssize_t got;
    do {
      got = ::read(pipe_ends[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    ::close(pipe_ends[0]);
    const bool first_save_done = got == 1;

    if (first_save_done) std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(first_save_done) << "the saving process ended before its first save: status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving process stopped on its own, status " << status;

    const std::string on_disk = file_bytes(reader.file_path());
    const char* found = which(on_disk, a, b);
    ASSERT_NE(found, nullptr) << "settings.json holds " << on_disk.size() << " bytes that are neither A ("
                              << a.size() << ") nor B (" << b.size() << ")";
    (found[0] == 'A' ? saw_a : saw_b) += 1;

    const Outcome loaded = reader.load();
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_TRUE(loaded.value.is_string());
    ASSERT_TRUE(loaded.value.get<std::string>() == on_disk) << "load answered something else than the file";
  }
  std::cout << "[ RESULT   ] after " << kRounds << " kills: " << saw_a << " times A, " << saw_b << " times B\n";

  // The next ordinary save still works after all those interruptions, and
  // clears what they left behind.
  ASSERT_TRUE(reader.save("{}").ok);
  EXPECT_EQ(file_bytes(reader.file_path()), "{}");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

}  // namespace
