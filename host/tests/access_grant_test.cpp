/*
 * Table-driven tests of the window grant: each case gives a window label, an address and, for
 * calls, the kinds allowed to call and a named window, and checks the verdict, kind or yes/no
 * answer against the expected one. The cases cover the four refusal verdicts of check_access,
 * which kinds come from which labels, what each kind may show, the refusal texts, and the
 * exact-match rules of the private origin.
 */
#include "grant/access_grant.h"
#include "grant/private_origin.h"
#include "grant/window_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using dasompan::grant::check_access;
using dasompan::grant::is_granted_window;
using dasompan::grant::Kinds;
using dasompan::grant::is_private_origin;
using dasompan::grant::kind_of;
using dasompan::grant::may_show;
using dasompan::grant::private_address;
using dasompan::grant::refusal_text;
using dasompan::grant::Verdict;
using dasompan::grant::WindowKind;

// Turns a verdict into its name so that the string comparison below reports a mismatch as two
// readable names; the final return covers a value outside the enumerators.
const char* name_of(Verdict verdict) {
  switch (verdict) {
    case Verdict::Allowed: return "Allowed";
    case Verdict::WindowOutsideGrant: return "WindowOutsideGrant";
    case Verdict::ForeignDocument: return "ForeignDocument";
    case Verdict::OperationNotGranted: return "OperationNotGranted";
    case Verdict::OtherWindowNotGranted: return "OtherWindowNotGranted";
  }
  return "?";
}

// Who may call an operation, as the table of page operations says it.
constexpr Kinds kBoardOnly = WindowKind::Board;
// Built with the free operator| on two window kinds, giving a set whose contains() is true for
// Board and Timer and false for WebPage and Unknown.
constexpr Kinds kBoardAndTimer = WindowKind::Board | WindowKind::Timer;
// An operation no kind of window may call (and one nobody knows).
constexpr Kinds kNobody{};

// An address of the private origin other than the timer document, so a timer window showing it is
// refused.
constexpr std::string_view kBoard = "dasompan://board/index.html";
// The timer document with a query; %23 is an escaped '#', so the text right after the document
// path is '?', which is_timer_document accepts.
constexpr std::string_view kTimer = "dasompan://board/tools/timer.html?bg=%23fff";
// Starts with "timer", so kind_of makes it a Timer window whatever follows.
constexpr std::string_view kTimerLabel = "timer_m3x9k2ab_1";

// One call to check_access; an empty named_window means the call acts on the caller itself.
struct AccessCase {
  std::string_view label;
  std::string_view uri;
  Kinds callers;
  std::string_view named_window;
  Verdict expected;
};

// Cases are grouped by verdict, and check_access runs its checks in a fixed order: grant,
// document, operation, named window. So a web_ window is outside the grant even when it shows the
// board, a board showing an outside page with kNobody gets ForeignDocument rather than
// OperationNotGranted, and a timer naming "main" for a board-only operation gets
// OperationNotGranted before the named window is looked at. The board may name any window;
// about:blank counts as foreign here although may_show lets the board frame it.
const AccessCase kAccessCases[] = {
    // the board showing its documents, on itself or on the windows it opened
    {"main", kBoard, kBoardOnly, "", Verdict::Allowed},
    {"main", "dasompan://board/", kBoardOnly, "", Verdict::Allowed},
    {"main", kBoard, kBoardAndTimer, "", Verdict::Allowed},
    {"main", kBoard, kBoardAndTimer, kTimerLabel, Verdict::Allowed},
    {"main", kBoard, kBoardAndTimer, "web_w_1", Verdict::Allowed},
    {"main", kBoard, kBoardOnly, kTimerLabel, Verdict::Allowed},

    // a timer showing the timer document, on its own window
    {kTimerLabel, kTimer, kBoardAndTimer, "", Verdict::Allowed},
    {kTimerLabel, kTimer, kBoardAndTimer, kTimerLabel, Verdict::Allowed},
    {"timer", "dasompan://board/tools/timer.html", kBoardAndTimer, "", Verdict::Allowed},
    {"timerx", "dasompan://board/tools/timer.html#top", kBoardAndTimer, "", Verdict::Allowed},

    // a timer asking for what only the board may ask, or nobody
    {kTimerLabel, kTimer, kBoardOnly, "", Verdict::OperationNotGranted},
    {kTimerLabel, kTimer, kBoardOnly, "main", Verdict::OperationNotGranted},
    {kTimerLabel, kTimer, kNobody, "", Verdict::OperationNotGranted},
    // a timer acting on another window by its label
    {kTimerLabel, kTimer, kBoardAndTimer, "main", Verdict::OtherWindowNotGranted},
    {kTimerLabel, kTimer, kBoardAndTimer, "timer_other_2", Verdict::OtherWindowNotGranted},
    {kTimerLabel, kTimer, kBoardAndTimer, "web_w_1", Verdict::OtherWindowNotGranted},

    // windows outside the grant, whatever they show and ask
    {"web_w_1", kBoard, kBoardOnly, "", Verdict::WindowOutsideGrant},
    {"web_w_1", "https://evil.example/", kBoardOnly, "", Verdict::WindowOutsideGrant},
    {"web_w_1", "https://evil.example/", kBoardAndTimer, "", Verdict::WindowOutsideGrant},
    {"web_w_1", kTimer, kBoardAndTimer, "", Verdict::WindowOutsideGrant},
    {"web_w_1", kBoard, kNobody, "", Verdict::WindowOutsideGrant},
    {"mainx", kBoard, kBoardOnly, "", Verdict::WindowOutsideGrant},
    {"main ", kBoard, kBoardOnly, "", Verdict::WindowOutsideGrant},
    {"", kBoard, kBoardOnly, "", Verdict::WindowOutsideGrant},
    {"Main", kBoard, kBoardOnly, "", Verdict::WindowOutsideGrant},
    {"Timer_1", kTimer, kBoardAndTimer, "", Verdict::WindowOutsideGrant},
    {"xtimer", kTimer, kBoardAndTimer, "", Verdict::WindowOutsideGrant},
    {"tim", kTimer, kBoardAndTimer, "", Verdict::WindowOutsideGrant},

    // the board window showing something that is not the board's
    {"main", "https://evil.example/", kBoardOnly, "", Verdict::ForeignDocument},
    {"main", "dasompan://board.evil/x", kBoardOnly, "", Verdict::ForeignDocument},
    {"main", "dasompan://boardx/", kBoardOnly, "", Verdict::ForeignDocument},
    {"main", "dasompan://board:8080/index.html", kBoardOnly, "", Verdict::ForeignDocument},
    {"main", "dasompan://board@evil.example/", kBoardOnly, "", Verdict::ForeignDocument},
    {"main", "file:///index.html", kBoardOnly, "", Verdict::ForeignDocument},
    {"main", "about:blank", kBoardOnly, "", Verdict::ForeignDocument},
    {"main", "", kBoardOnly, "", Verdict::ForeignDocument},
    {"main", "https://evil.example/", kNobody, "", Verdict::ForeignDocument},
    // a timer window showing anything but the timer document
    {kTimerLabel, kBoard, kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "dasompan://board/", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "dasompan://board/tools/timer.html.evil", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "dasompan://board/tools/timer.htmlx", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "dasompan://board/tools/Timer.html", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "dasompan://board/tools/timer.html/x", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "dasompan://board/x/tools/timer.html", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "dasompan://board.evil/tools/timer.html", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "https://evil.example/?next=dasompan://board/tools/timer.html", kBoardAndTimer, "",
     Verdict::ForeignDocument},
    {kTimerLabel, "data:text/html,dasompan://board/tools/timer.html", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "http://board/tools/timer.html", kBoardAndTimer, "", Verdict::ForeignDocument},
    {kTimerLabel, "about:blank", kBoardAndTimer, "", Verdict::ForeignDocument},

    // the board asking for something nobody may call
    {"main", kBoard, kNobody, "", Verdict::OperationNotGranted},
};

// Each case is traced with its label, document and named window, so a failing entry of the table
// can be found.
TEST(AccessGrant, VerdictForEachCall) {
  for (const AccessCase& c : kAccessCases) {
    SCOPED_TRACE("label \"" + std::string(c.label) + "\", document \"" + std::string(c.uri) + "\", naming \"" +
                 std::string(c.named_window) + "\"");
    EXPECT_STREQ(name_of(check_access(c.label, c.uri, c.callers, c.named_window)), name_of(c.expected));
  }
}

// Labels match exactly ("main") or by case-sensitive prefix ("timer", "web_"), so "timerx" is a
// timer, "web" without the underscore and "xtimer" are Unknown, and "web_timer" is a web page
// because it does not start with "timer". Only Board and Timer windows are granted the scripting
// interface; web pages and unknown labels are not.
TEST(AccessGrant, KindsOfWindowComeFromTheirLabels) {
  const struct {
    const char* label;
    WindowKind kind;
    bool granted;
  } cases[] = {
      {"main", WindowKind::Board, true},        {"timer", WindowKind::Timer, true},
      {"timer_x_1", WindowKind::Timer, true},   {"timerx", WindowKind::Timer, true},
      {"web_w_1", WindowKind::WebPage, false},  {"web_", WindowKind::WebPage, false},
      {"web_timer", WindowKind::WebPage, false}, {"mainx", WindowKind::Unknown, false},
      {"", WindowKind::Unknown, false},         {"Main", WindowKind::Unknown, false},
      {"xtimer", WindowKind::Unknown, false},   {"TIMER_1", WindowKind::Unknown, false},
      {" main", WindowKind::Unknown, false},    {"web", WindowKind::Unknown, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(kind_of(c.label), c.kind);
    EXPECT_EQ(is_granted_window(c.label), c.granted);
  }
}

TEST(AccessGrant, WhatEachKindOfWindowMayShow) {
  const struct {
    std::string_view label;
    std::string_view address;
    bool allowed;
  } cases[] = {
      // the board: its own origin and empty frames
      {"main", kBoard, true},
      {"main", "dasompan://board/index.html?framed", true},
      {"main", kTimer, true},
      {"main", "about:blank", true},
      {"main", "about:srcdoc", true},
      {"main", "https://evil.example/", false},
      {"main", "http://127.0.0.1:8080/", false},
      {"main", "dasompan://board.evil/index.html", false},
      {"main", "data:text/html,x", false},
      {"main", "blob:dasompan://board/0c2b", false},
      {"main", "file:///etc/passwd", false},
      {"main", "javascript:alert(1)", false},
      // a timer: the timer document, with any query
      {kTimerLabel, kTimer, true},
      {kTimerLabel, "dasompan://board/tools/timer.html", true},
      {kTimerLabel, "dasompan://board/tools/timer.html#top", true},
      {kTimerLabel, kBoard, false},
      {kTimerLabel, "dasompan://board/tools/timer.html.evil", false},
      {kTimerLabel, "dasompan://board/js/state.js", false},
      {kTimerLabel, "about:blank", false},
      {kTimerLabel, "about:srcdoc", false},
      {kTimerLabel, "https://evil.example/tools/timer.html", false},
      // a web page: anything but the private scheme
      {"web_w_1", "https://school.example/menu", true},
      {"web_w_1", "http://127.0.0.1:8080/page.html", true},
      {"web_w_1", "about:blank", true},
      {"web_w_1", kBoard, false},
      {"web_w_1", "dasompan://board/js/state.js", false},
      {"web_w_1", "DASOMPAN://board/index.html", false},
      {"web_w_1", "Dasompan://board/", false},
      {"web_w_1", "dasompan://other/", false},
      {"web_w_1", "dasompan:board", false},
      {"web_w_1", "https://school.example/?go=dasompan://board/", true},
      // a window of no known kind shows nothing
      {"other", "https://school.example/", false},
      {"other", kBoard, false},
      {"", "about:blank", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " showing " + std::string(c.address));
    EXPECT_EQ(may_show(c.label, c.address), c.allowed);
  }
}

// Every refusal verdict's text must name the operation and say "not allowed"; an allowed call gets
// an empty text.
TEST(AccessGrant, RefusalNamesTheOperationAndAllowedCallsHaveNone) {
  EXPECT_EQ(refusal_text(Verdict::Allowed, "settings_save"), "");
  for (const Verdict verdict : {Verdict::WindowOutsideGrant, Verdict::ForeignDocument, Verdict::OperationNotGranted,
                                Verdict::OtherWindowNotGranted}) {
    SCOPED_TRACE(name_of(verdict));
    const std::string text = refusal_text(verdict, "settings_save");
    EXPECT_NE(text.find("settings_save"), std::string::npos) << text;
    EXPECT_NE(text.find("not allowed"), std::string::npos) << text;
  }
}

TEST(PrivateOrigin, OnlyTheExactOriginCounts) {
  const struct {
    const char* uri;
    bool is_private;
  } cases[] = {
      {"dasompan://board", true},
      {"dasompan://board/", true},
      {"dasompan://board/index.html", true},
      {"dasompan://board/tools/timer.html?bg=%23fff", true},
      {"dasompan://board?x=1", true},
      {"dasompan://board#top", true},
      {"dasompan://board.evil/x", false},
      {"dasompan://boardx/", false},
      {"dasompan://board:80/", false},
      {"dasompan://board@evil.example/", false},
      {"dasompan://user@board/", false},
      {"dasompan://boar/", false},
      {"dasompan:board/", false},
      {"dasompan:///board/", false},
      {"xdasompan://board/", false},
      {"https://board/", false},
      {"https://evil.example/dasompan://board/", false},
      {"file:///index.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(is_private_origin(c.uri), c.is_private);
  }
}

// Keys with and without a leading slash give the same form of address, and every address built
// this way is itself of the private origin.
TEST(PrivateOrigin, AssetKeysBecomeAddressesOfTheOrigin) {
  const struct {
    const char* key;
    const char* address;
  } cases[] = {
      {"/index.html", "dasompan://board/index.html"},
      {"/tools/timer.html", "dasompan://board/tools/timer.html"},
      {"js/bridge.js", "dasompan://board/js/bridge.js"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(private_address(c.key), c.address);
    EXPECT_TRUE(is_private_origin(private_address(c.key)));
  }
}

}  // namespace
