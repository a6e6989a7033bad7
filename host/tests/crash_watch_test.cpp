/*
 * Tests CrashWatch, which answers whether a crashed window, given by label and crash time, should
 * be reloaded. The tables show the third crash within five minutes of the two before it is
 * refused, with the span counting back from the latest crash. After a refusal the count starts
 * over, and each label is counted separately.
 */
#include "app/crash_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using dasompan::app::CrashWatch;
using namespace std::chrono_literals;

// Crashes of one window at the given offsets from a start, and the answers.
std::vector<bool> answers(const std::vector<std::chrono::seconds>& offsets) {
  CrashWatch watch;
  // A default time point is the clock's epoch; only the gaps between offsets matter.
  const CrashWatch::Clock::time_point start{};
  std::vector<bool> out;
  // Every crash uses the same label, so they all count against one window.
  for (const auto offset : offsets) out.push_back(watch.reload_after_crash("main", start + offset));
  return out;
}

TEST(CrashWatch, AThirdCrashWithinFiveMinutesIsNotReloaded) {
  const struct {
    const char* name;
    std::vector<std::chrono::seconds> crashes;
    std::vector<bool> reloads;
  } cases[] = {
      {"one crash", {0s}, {true}},
      {"two in a row", {0s, 2s}, {true, true}},
      {"crashing at every start", {0s, 2s, 4s}, {true, true, false}},
      {"three within the span", {0s, 150s, 299s}, {true, true, false}},
      {"now and then", {0s, 200s, 400s, 600s}, {true, true, true, true}},
      {"the span counts back from the latest", {0s, 280s, 310s, 320s}, {true, true, true, false}},
      {"once a day", {0s, 24h, 48h, 72h}, {true, true, true, true}},
      {"a new window under the label after one given up", {0s, 2s, 4s, 6s, 8s, 10s}, {true, true, false, true, true, false}},
  };
  // For example, the crashes at 0s, 280s, 310s and 320s: at 310s the crash at 0s is already out of
  // the span, while at 320s both 280s and 310s are inside it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(answers(c.crashes), c.reloads);
  }
}

TEST(CrashWatch, EachWindowIsCountedOnItsOwn) {
  CrashWatch watch;
  const CrashWatch::Clock::time_point start{};
  EXPECT_TRUE(watch.reload_after_crash("main", start));
  EXPECT_TRUE(watch.reload_after_crash("timer_a_1", start + 1s));
  EXPECT_TRUE(watch.reload_after_crash("main", start + 2s));
  EXPECT_TRUE(watch.reload_after_crash("timer_a_1", start + 3s));
  // This is the third crash of main within 4s, refused even though timer_a_1 crashes came in
  // between.
  EXPECT_FALSE(watch.reload_after_crash("main", start + 4s));
  // A label not seen before starts with no crashes.
  EXPECT_TRUE(watch.reload_after_crash("timer_b_2", start + 5s));
}

}  // namespace
