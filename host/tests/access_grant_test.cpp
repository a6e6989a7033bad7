#include "grant/access_grant.h"
#include "grant/private_origin.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using dasompan::grant::check_access;
using dasompan::grant::is_granted_window;
using dasompan::grant::is_private_origin;
using dasompan::grant::private_address;
using dasompan::grant::refusal_text;
using dasompan::grant::Verdict;

const char* name_of(Verdict verdict) {
  switch (verdict) {
    case Verdict::Allowed: return "Allowed";
    case Verdict::WindowOutsideGrant: return "WindowOutsideGrant";
    case Verdict::ForeignDocument: return "ForeignDocument";
    case Verdict::OperationNotGranted: return "OperationNotGranted";
  }
  return "?";
}

// Everything the board and the timer document need from the host. Each one
// must pass for a granted window showing a board document.
constexpr std::string_view kBoardOperations[] = {
    "settings_load",         "settings_save",          "backup_save",         "window.minimize",
    "window.toggle_maximize", "window.close",           "window.is_maximized", "window.outer_position",
    "window.outer_size",     "window.scale_factor",    "window.show",         "window.set_focus",
    "window.start_dragging", "window.create",          "window.lookup",       "event.emit",
    "event.emit_to",         "dialog.message",         "dialog.confirm",
};

constexpr std::string_view kBoard = "dasompan://board/index.html";
constexpr std::string_view kTimer = "dasompan://board/tools/timer.html?bg=%23fff";

struct AccessCase {
  std::string_view label;
  std::string_view uri;
  std::string_view operation;
  Verdict expected;
};

const AccessCase kAccessCases[] = {
    // the board and timer windows showing board documents
    {"main", kBoard, "settings_save", Verdict::Allowed},
    {"main", kTimer, "settings_load", Verdict::Allowed},
    {"timer_x_1", kTimer, "window.show", Verdict::Allowed},
    {"timer_m3x9k2ab_12", kTimer, "event.emit", Verdict::Allowed},
    {"timerx", kBoard, "backup_save", Verdict::Allowed},
    {"timer", "dasompan://board/", "settings_load", Verdict::Allowed},

    // windows outside the grant, whatever they show and ask
    {"web_w_1", kBoard, "settings_save", Verdict::WindowOutsideGrant},
    {"web_w_1", "https://evil.example/", "settings_save", Verdict::WindowOutsideGrant},
    {"mainx", kBoard, "settings_load", Verdict::WindowOutsideGrant},
    {"main ", kBoard, "settings_load", Verdict::WindowOutsideGrant},
    {"", kBoard, "settings_load", Verdict::WindowOutsideGrant},
    {"Main", kBoard, "settings_load", Verdict::WindowOutsideGrant},
    {"Timer_1", kTimer, "window.show", Verdict::WindowOutsideGrant},
    {"xtimer", kTimer, "window.show", Verdict::WindowOutsideGrant},
    {"tim", kTimer, "window.show", Verdict::WindowOutsideGrant},
    {"web_w_1", kBoard, "no_such_thing", Verdict::WindowOutsideGrant},

    // a granted window that navigated away from the board's documents
    {"main", "https://evil.example/", "settings_save", Verdict::ForeignDocument},
    {"main", "dasompan://board.evil/x", "settings_save", Verdict::ForeignDocument},
    {"main", "dasompan://boardx/", "settings_save", Verdict::ForeignDocument},
    {"main", "dasompan://board:8080/index.html", "settings_save", Verdict::ForeignDocument},
    {"main", "dasompan://board@evil.example/", "settings_save", Verdict::ForeignDocument},
    {"main", "file:///index.html", "settings_load", Verdict::ForeignDocument},
    {"main", "about:blank", "settings_load", Verdict::ForeignDocument},
    {"main", "", "settings_load", Verdict::ForeignDocument},
    {"timer_x_1", "https://evil.example/?next=dasompan://board/", "window.create", Verdict::ForeignDocument},
    {"timer_x_1", "data:text/html,dasompan://board/", "window.create", Verdict::ForeignDocument},
    {"timer_x_1", "http://board/index.html", "window.show", Verdict::ForeignDocument},
    {"main", "https://evil.example/", "no_such_thing", Verdict::ForeignDocument},

    // a board document asking for something nobody granted
    {"main", kBoard, "settings_delete", Verdict::OperationNotGranted},
    {"main", kBoard, "window.set_title", Verdict::OperationNotGranted},
    {"main", kBoard, "", Verdict::OperationNotGranted},
    {"main", kBoard, "Settings_Save", Verdict::OperationNotGranted},
    {"main", kBoard, "settings_save ", Verdict::OperationNotGranted},
    {"main", kBoard, "window.", Verdict::OperationNotGranted},
    {"timer_x_1", kTimer, "window.close_all", Verdict::OperationNotGranted},
};

TEST(AccessGrant, VerdictForEachCall) {
  for (const AccessCase& c : kAccessCases) {
    SCOPED_TRACE("label \"" + std::string(c.label) + "\", document \"" + std::string(c.uri) + "\", operation \"" +
                 std::string(c.operation) + "\"");
    EXPECT_STREQ(name_of(check_access(c.label, c.uri, c.operation)), name_of(c.expected));
  }
}

TEST(AccessGrant, EveryBoardOperationIsAllowedInEveryGrantedWindow) {
  for (const std::string_view label : {"main", "timer_m3x9k2ab_1"}) {
    for (const std::string_view uri : {kBoard, kTimer}) {
      for (const std::string_view operation : kBoardOperations) {
        SCOPED_TRACE(std::string(label) + " " + std::string(uri) + " " + std::string(operation));
        EXPECT_STREQ(name_of(check_access(label, uri, operation)), "Allowed");
      }
    }
  }
}

TEST(AccessGrant, WebPageWindowsReachNothing) {
  for (const std::string_view operation : kBoardOperations) {
    SCOPED_TRACE(std::string(operation));
    EXPECT_STREQ(name_of(check_access("web_w_1", "https://example.org/", operation)), "WindowOutsideGrant");
    EXPECT_STREQ(name_of(check_access("web_w_1", kBoard, operation)), "WindowOutsideGrant");
  }
}

TEST(AccessGrant, GrantedWindowLabels) {
  const struct {
    const char* label;
    bool granted;
  } cases[] = {
      {"main", true},     {"timer", true},    {"timer_x_1", true}, {"timerx", true},   {"web_w_1", false},
      {"mainx", false},   {"", false},        {"Main", false},     {"xtimer", false},  {"TIMER_1", false},
      {" main", false},   {"web_timer", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(is_granted_window(c.label), c.granted);
  }
}

TEST(AccessGrant, RefusalNamesTheOperationAndAllowedCallsHaveNone) {
  EXPECT_EQ(refusal_text(Verdict::Allowed, "settings_save"), "");
  for (const Verdict verdict : {Verdict::WindowOutsideGrant, Verdict::ForeignDocument, Verdict::OperationNotGranted}) {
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
