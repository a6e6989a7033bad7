#include "app/crash_watch.h"

namespace dasompan::app {

bool CrashWatch::reload_after_crash(std::string_view label, Clock::time_point now) {
  auto it = recent_.find(label);
  if (it == recent_.end()) it = recent_.emplace(std::string(label), std::deque<Clock::time_point>{}).first;
  std::deque<Clock::time_point>& crashes = it->second;
  crashes.push_back(now);
  while (!crashes.empty() && now - crashes.front() >= kSpan) crashes.pop_front();
  if (static_cast<int>(crashes.size()) < kCrashesToGiveUp) return true;
  // The window is given up; one opened later under its label starts afresh.
  recent_.erase(it);
  return false;
}

}  // namespace dasompan::app
