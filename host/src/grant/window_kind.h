#pragma once

#include <string_view>

namespace dasompan::grant {

// What a window is for, read from its label: the board itself ("main"), a
// classroom tool of the board ("timer…") or an outside web page ("web_…").
// Any other label names no kind the host knows.
enum class WindowKind { Board, Timer, WebPage, Unknown };

WindowKind kind_of(std::string_view label);

// The one document a timer window shows, with any query.
inline constexpr std::string_view kTimerDocument = "/tools/timer.html";

}  // namespace dasompan::grant
