#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace dasompan::app {

// Tells a page that crashes now and then, which comes back by loading it
// again, from one that crashes every time it starts, which would otherwise
// be loaded again and again without end.
class CrashWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // The third crash of one window within five minutes is not followed by a
  // reload. A board that crashes on start does so within seconds of its
  // reload, so its third crash comes long before five minutes have passed;
  // a board that crashes once in a long day is always brought back.
  static constexpr int kCrashesToGiveUp = 3;
  static constexpr std::chrono::minutes kSpan{5};

  // Records a crash of the window labelled `label` at `now`; answers whether
  // its document should be loaded again. A window given up is forgotten: a
  // new window under its label is counted from nothing.
  bool reload_after_crash(std::string_view label, Clock::time_point now);

 private:
  std::map<std::string, std::deque<Clock::time_point>, std::less<>> recent_;
};

}  // namespace dasompan::app
