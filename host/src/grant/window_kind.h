#pragma once

#include <string_view>

namespace dasompan::grant {

// What a window is for, read from its label: the board itself ("main"), a
// classroom tool of the board ("timer…") or an outside web page ("web_…").
// Any other label names no kind the host knows.
enum class WindowKind { Board, Timer, WebPage, Unknown };

WindowKind kind_of(std::string_view label);

// A set of window kinds: who may call a page operation.
class Kinds {
 public:
  constexpr Kinds() = default;
  constexpr Kinds(WindowKind kind) : bits_(bit(kind)) {}  // NOLINT: a kind is a set of one
  constexpr Kinds operator|(Kinds other) const { return Kinds(bits_ | other.bits_); }
  constexpr bool contains(WindowKind kind) const { return (bits_ & bit(kind)) != 0; }

 private:
  constexpr explicit Kinds(unsigned bits) : bits_(bits) {}
  static constexpr unsigned bit(WindowKind kind) { return 1u << static_cast<unsigned>(kind); }
  unsigned bits_ = 0;
};

constexpr Kinds operator|(WindowKind a, WindowKind b) { return Kinds(a) | Kinds(b); }

// The one document a timer window shows, with any query.
inline constexpr std::string_view kTimerDocument = "/tools/timer.html";

}  // namespace dasompan::grant
