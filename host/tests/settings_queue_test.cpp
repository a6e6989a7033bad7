/*
 * Runs settings commands through a queue that works on another thread and delivers every answer on
 * the event loop. Each submit takes a hold on the loop through MainThread, and each delivered
 * answer releases it. The tests check order of arrival, the answering thread, and that saves
 * waiting behind a running write are merged into one write, each still answered. They also check
 * that a file replaced on disk is set aside and reported once, and that destroying the queue still
 * writes everything queued. A store built with a custom name picker lets tests count writes and
 * pause the first one.
 */
#include "commands/settings_queue.h"

#include "temp_folder.h"
#include "test_event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dasompan::commands::Command;
using dasompan::commands::CommandCall;
using dasompan::commands::kSettingsSizeLimit;
using dasompan::commands::MainThread;
using dasompan::commands::SetAsideKind;
using dasompan::commands::SettingsQueue;
using dasompan::commands::SettingsStore;
using dasompan::testing::TempFolder;
using nlohmann::json;

// The event loop the queue answers on, counting the holds and releases.
class EventLoop : public dasompan::testing::TestEventLoop {
 public:
  // MainThread is built from three callables: post a task, hold and release. Here hold and release
  // only count, so tests can check that they pair up.
  MainThread main_thread() {
    return MainThread{[this](std::function<void()> task) { post(std::move(task)); }, [this] { ++holds; },
                      [this] { ++releases; }};
  }

  // Touched on the loop's thread only.
  int holds = 0;
  int releases = 0;
};

// Keeps the call's index and the thread the answer arrived on, so tests can check both order and
// thread.
struct Answered {
  std::size_t call;
  bool ok;
  std::string text;
  std::thread::id thread;
};

// The callback appends to answers by reference, so the vector must outlive every answer the queue
// delivers. Answers run only on the loop's thread, so no lock is needed.
SettingsQueue::Answer record(std::vector<Answered>& answers, std::size_t call) {
  return [&answers, call](bool ok, std::string text) {
    answers.push_back({call, ok, std::move(text), std::this_thread::get_id()});
  };
}

CommandCall save_call(std::string content) { return CommandCall{Command::SettingsSave, std::move(content), {}, {}}; }
CommandCall load_call() { return CommandCall{Command::SettingsLoad, {}, {}, {}}; }
// Only set-aside fills the last field, with the kind Replaced.
CommandCall set_aside_call() { return CommandCall{Command::SettingsSetAside, {}, {}, SetAsideKind::Replaced}; }

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds 300 random calls, about 55% saves, 35% loads and 10% set-asides. A simple one-at-a-time
// model alongside them predicts each answer.
TEST(SettingsQueue, AnswersEveryCallOnTheLoopInTheOrderOfArrival) {
  std::uint32_t seed = std::random_device{}();
  if (const char* fixed = std::getenv("DASOMPAN_QUEUE_SEED")) seed = static_cast<std::uint32_t>(std::stoul(fixed));
  std::cout << "[ SEED     ] DASOMPAN_QUEUE_SEED=" << seed << "\n";
  std::mt19937 random(seed);

  TempFolder temp("dasompan-queue");
  const fs::path folder = temp.path() / "data";
  EventLoop loop;
  std::vector<Answered> answers;
  std::vector<std::pair<bool, std::string>> expected;
  constexpr std::size_t kCalls = 300;
  {
    SettingsQueue queue(SettingsStore(folder), loop.main_thread());
    // What the calls must answer if they run one after the other.
    std::string saved;
    bool file_exists = false;
    // The replaced-copies of today that are kept, oldest first: the number
    // each took and its content. A new one takes the number after the
    // highest; only the newest few stay.
    std::deque<std::pair<std::size_t, std::string>> copies;
    std::size_t highest = 0;
    for (std::size_t call = 0; call < kCalls; ++call) {
      const int pick = std::uniform_int_distribution<int>(0, 99)(random);
      if (pick < 55) {
        // Every save differs: it carries its call number and call*97%5000 letters m. Call 3 gives
        // 291 of them, so sizes vary between saves.
        saved = "{\"n\":" + std::to_string(call) + ",\"memo\":\"" + std::string(call * 97 % 5000, 'm') + "\"}";
        file_exists = true;
        queue.submit(save_call(saved), record(answers, call));
        expected.emplace_back(true, "null");
      } else if (pick < 90 || !file_exists) {
        queue.submit(load_call(), record(answers, call));
        // A load answers the file's text as a JSON string, or "null" before any save.
        expected.emplace_back(true, file_exists ? json(saved).dump() : "null");
      } else {
        queue.submit(set_aside_call(), record(answers, call));
        // Setting aside content already kept reuses that copy's number. Otherwise it takes the
        // number after the highest, and the oldest copy drops off beyond kKeptCopiesPerKind.
        auto found = std::find_if(copies.begin(), copies.end(), [&](const auto& copy) { return copy.second == saved; });
        std::size_t number = found == copies.end() ? 0 : found->first;
        if (found == copies.end()) {
          number = ++highest;
          copies.emplace_back(number, saved);
          if (copies.size() > dasompan::commands::kKeptCopiesPerKind) copies.pop_front();
        }
        // The name's date is the worker's; the answer is checked by its end.
        expected.emplace_back(true, (number == 1 ? "" : "-" + std::to_string(number)) + ".json\"}");
      }
    }
    // Checked before the loop runs, so each hold must be taken within submit itself.
    EXPECT_EQ(loop.holds, static_cast<int>(kCalls)) << "every call holds the process";
    ASSERT_TRUE(loop.run_until([&] { return answers.size() == kCalls; })) << answers.size() << " answered";
  }

  for (std::size_t i = 0; i < kCalls; ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    ASSERT_EQ(answers[i].call, i) << "answered out of order";
    EXPECT_EQ(answers[i].thread, std::this_thread::get_id()) << "answered off the loop";
    EXPECT_TRUE(answers[i].ok) << answers[i].text;
    // Set-asides are recognised by the expected ending. The date in the name cannot be predicted,
    // so only the folder prefix and the ending are compared.
    if (expected[i].second.ends_with(".json\"}")) {
      EXPECT_TRUE(answers[i].text.starts_with("{\"path\":\"" + (folder / "settings.replaced-").string()))
          << answers[i].text;
      EXPECT_TRUE(answers[i].text.ends_with(expected[i].second)) << answers[i].text;
    } else {
      EXPECT_EQ(answers[i].text, expected[i].second);
    }
  }
  // Compared after the queue is destroyed, so holds released only during shutdown are counted too.
  EXPECT_EQ(loop.releases, loop.holds) << "every hold is released once its answer is delivered";
}

TEST(SettingsQueue, SavesThatQueueUpAreWrittenOnceAndAllAnswered) {
  TempFolder temp("dasompan-queue");
  const fs::path folder = temp.path() / "data";
  EventLoop loop;
  std::vector<Answered> answers;

  // Counts the writes (each asks once for a temporary name) and holds the
  // first one until the other calls have queued up behind it.
  std::mutex mutex;
  std::condition_variable changed;
  int writes = 0;
  bool go_on = false;
  // The store asks once per write for a temporary name part. The first request blocks until go_on,
  // holding the worker mid-write so the later calls queue up behind it.
  auto picker = [&] {
    std::unique_lock lock(mutex);
    if (++writes == 1) {
      changed.notify_all();
      changed.wait(lock, [&] { return go_on; });
    }
    return SettingsStore::random_name_part();
  };

  // One byte over the limit. The expected refusal below gives the limit as 33554432 and this size
  // as 33554433.
  const std::string too_large(kSettingsSizeLimit + 1, 'x');
  // Lets the first write go on however the test ends, so that the queue can
  // always be closed.
  struct GoOn {
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& go_on;
    ~GoOn() {
      {
        std::lock_guard lock(mutex);
        go_on = true;
      }
      changed.notify_all();
    }
  };
  {
    SettingsQueue queue(SettingsStore(folder, picker), loop.main_thread());
    GoOn release_on_exit{mutex, changed, go_on};
    queue.submit(save_call("{\"v\":1}"), record(answers, 0));
    {
      std::unique_lock lock(mutex);
      // Waits up to 60 seconds for the first write to begin, so every later submit arrives while
      // it is blocked.
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return writes == 1; }));
    }
    queue.submit(save_call("{\"v\":2}"), record(answers, 1));
    queue.submit(save_call(too_large), record(answers, 2));
    queue.submit(save_call("{\"v\":4}"), record(answers, 3));
    queue.submit(save_call("{\"v\":5}"), record(answers, 4));
    queue.submit(load_call(), record(answers, 5));
    queue.submit(save_call("{\"v\":7}"), record(answers, 6));
    queue.submit(save_call("{\"v\":8}"), record(answers, 7));
    queue.submit(save_call(too_large), record(answers, 8));
    {
      std::lock_guard lock(mutex);
      go_on = true;
    }
    changed.notify_all();
    ASSERT_TRUE(loop.run_until([&] { return answers.size() == 9; }));
  }

  const std::string refused = "settings file too large: 33554433 bytes (limit 33554432)";
  // Saves 2, 4 and 5 share one write and each answers null. The oversized save is refused alone
  // without breaking its batch. The load sees {"v":5}, so that batch was written before it ran.
  // Saves 7 and 8 form the third write, and the last oversized save leaves {"v":8}.
  const std::vector<std::pair<bool, std::string>> expected = {
      {true, "null"}, {true, "null"}, {false, refused}, {true, "null"}, {true, "null"},
      {true, json("{\"v\":5}").dump()}, {true, "null"}, {true, "null"}, {false, refused},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    EXPECT_EQ(answers[i].call, i);
    EXPECT_EQ(answers[i].ok, expected[i].first);
    EXPECT_EQ(answers[i].text, expected[i].second);
  }
  EXPECT_EQ(writes, 3) << "the first save, then one for 2..5 and one for 7..8";
  EXPECT_EQ(file_bytes(folder / "settings.json"), "{\"v\":8}");
  EXPECT_EQ(loop.releases, 9);
}

// A file put in place just as saves that queued up are written together:
// the one write keeps it aside, and only its own save's answer tells so, so
// that the board tells the teacher once.
TEST(SettingsQueue, AFileChangedOnDiskIsToldOnceByTheSaveThatWroteOverIt) {
  TempFolder temp("dasompan-queue");
  const fs::path folder = temp.path() / "data";
  const fs::path file = folder / "settings.json";
  const std::string restored = "{\n  \"restored\": true\n}\n";
  EventLoop loop;
  std::vector<Answered> answers;

  std::mutex mutex;
  std::condition_variable changed;
  int writes = 0;
  bool go_on = false;
  // The first write waits until the others have queued up; the second one
  // (theirs, together) finds the file replaced while it writes.
  auto picker = [&] {
    std::unique_lock lock(mutex);
    if (++writes == 1) {
      changed.notify_all();
      changed.wait(lock, [&] { return go_on; });
    } else if (writes == 2) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << restored;
    }
    return SettingsStore::random_name_part();
  };
  {
    SettingsQueue queue(SettingsStore(folder, picker), loop.main_thread());
    queue.submit(save_call("{\"v\":1}"), record(answers, 0));
    {
      std::unique_lock lock(mutex);
      const bool first_write = changed.wait_for(lock, std::chrono::seconds(60), [&] { return writes == 1; });
      // If the first write never began, go_on is set so the worker is not left waiting, and the
      // assertion then fails.
      go_on = !first_write;
      if (!first_write) changed.notify_all();
      ASSERT_TRUE(first_write);
    }
    for (std::size_t i = 1; i <= 3; ++i) {
      queue.submit(save_call("{\"v\":" + std::to_string(i + 1) + "}"), record(answers, i));
    }
    {
      std::lock_guard lock(mutex);
      go_on = true;
    }
    changed.notify_all();
    ASSERT_TRUE(loop.run_until([&] { return answers.size() == 4; }));
  }

  // One write for v1, and one for v2 to v4 together.
  EXPECT_EQ(writes, 2);
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("settings.replaced-")) copies.push_back(entry.path().string());
  }
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(file_bytes(copies[0]), restored);
  EXPECT_EQ(file_bytes(file), "{\"v\":4}");
  // Only the batch's last save, call 3, reports changedOnDisk with the copy's name and path. Calls
  // 1 and 2 answer null, so the change is reported once.
  const std::string told =
      json{{"changedOnDisk", {{"name", fs::path(copies[0]).filename().string()}, {"path", copies[0]}}}}.dump();
  const std::vector<std::string> expected = {"null", "null", "null", told};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    EXPECT_EQ(answers[i].call, i);
    EXPECT_TRUE(answers[i].ok) << answers[i].text;
    EXPECT_EQ(answers[i].text, expected[i]);
  }
}

// The queue is destroyed right after submitting. Its destructor must finish every write, since the
// file is checked before the loop runs, while the answers are delivered later by run_until.
TEST(SettingsQueue, ClosingWritesEverythingQueuedAndTheAnswersStillArrive) {
  TempFolder temp("dasompan-queue");
  const fs::path folder = temp.path() / "data";
  EventLoop loop;
  std::vector<Answered> answers;
  {
    SettingsQueue queue(SettingsStore(folder), loop.main_thread());
    for (std::size_t i = 0; i < 20; ++i) {
      queue.submit(save_call("{\"n\":" + std::to_string(i) + "}"), record(answers, i));
      queue.submit(load_call(), record(answers, 100 + i));
    }
  }
  EXPECT_EQ(file_bytes(folder / "settings.json"), "{\"n\":19}");

  ASSERT_TRUE(loop.run_until([&] { return answers.size() == 40; }));
  for (std::size_t i = 0; i < 20; ++i) {
    // Answers alternate save i then load i, and each load sees exactly save i's content. Loads are
    // not reordered around saves, even while closing.
    EXPECT_EQ(answers[2 * i].call, i);
    EXPECT_EQ(answers[2 * i + 1].call, 100 + i);
    EXPECT_EQ(answers[2 * i + 1].text, json("{\"n\":" + std::to_string(i) + "}").dump());
  }
  EXPECT_EQ(loop.holds, 40);
  EXPECT_EQ(loop.releases, 40);
}

}  // namespace
