/*
 * Tests how a window request from a board document becomes either a WindowSpec or a refusal text.
 * resolve_address is first checked alone, as relative-link resolution against the caller's
 * address. window_spec_from_request resolves the requested url with it, checks the result against
 * the kind of window the label names (timer_ windows may show only the timer document, web_
 * windows only http and https pages) and turns the options object into bounded settings. Web
 * windows are also forced into ordinary framed windows and fitted to the given work areas. Timer
 * windows keep the board's placement and flags.
 */
#include "app/window_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace {

using dasompan::app::resolve_address;
using dasompan::backend::Rect;
using dasompan::backend::WindowSpec;
using nlohmann::json;

// The caller address most tests use; relative urls in requests resolve against it.
constexpr const char* kBoard = "dasompan://board/index.html";

// One full-HD monitor without panels.
const std::vector<Rect> kScreen = {{0, 0, 1920, 1080}};

// Defaults the work areas to kScreen so that tests which do not care about monitors can leave them
// out. The call is qualified so that it reaches the app's function and not this wrapper itself.
std::variant<WindowSpec, std::string> window_spec_from_request(std::string_view caller, const json& request,
                                                               const std::vector<Rect>& areas = kScreen) {
  return dasompan::app::window_spec_from_request(caller, request, areas);
}

TEST(ResolveAddress, ResolvesLikeALinkInTheCallingDocument) {
  const struct {
    const char* base;
    const char* address;
    const char* expected;
  } cases[] = {
      {kBoard, "tools/timer.html?bg=%23e6d5b8", "dasompan://board/tools/timer.html?bg=%23e6d5b8"},
      {"dasompan://board/tools/timer.html", "../js/bridge.js", "dasompan://board/js/bridge.js"},
      {"dasompan://board/tools/timer.html", "../fonts/PretendardVariable.woff2",
       "dasompan://board/fonts/PretendardVariable.woff2"},
      {"dasompan://board/tools/timer.html", "/x", "dasompan://board/x"},
      {"dasompan://board/tools/timer.html?bg=%23fff#t", "clock.html", "dasompan://board/tools/clock.html"},
      {"dasompan://board/tools/timer.html", "./a/./b/../c.html", "dasompan://board/tools/a/c.html"},
      {"dasompan://board/a/b/c.html", "..", "dasompan://board/a/"},
      {"dasompan://board/a/b/c.html", ".", "dasompan://board/a/b/"},
      {kBoard, "../../../../etc/passwd", "dasompan://board/etc/passwd"},
      {kBoard, "tools/timer.html?next=../x#../y", "dasompan://board/tools/timer.html?next=../x#../y"},
      {"dasompan://board/tools/timer.html?next=/a/b", "clock.html", "dasompan://board/tools/clock.html"},
      {kBoard, "?bg=%23fff", "dasompan://board/index.html?bg=%23fff"},
      {kBoard, "#top", "dasompan://board/index.html#top"},
      {kBoard, "", "dasompan://board/index.html"},
      // A reference without path or query stays on the document, query and all.
      {"dasompan://board/tools/timer.html?bg=%23fff#old", "", "dasompan://board/tools/timer.html?bg=%23fff"},
      {"dasompan://board/tools/timer.html?bg=%23fff#old", "#new", "dasompan://board/tools/timer.html?bg=%23fff#new"},
      {"dasompan://board/tools/timer.html?bg=%23fff", "?bg=%23000", "dasompan://board/tools/timer.html?bg=%23000"},
      {"dasompan://board", "index.html", "dasompan://board/index.html"},
      {kBoard, "https://a.b/c", "https://a.b/c"},
      {kBoard, "HTTPS://A.B/c/../d", "HTTPS://A.B/c/../d"},
      {kBoard, "javascript:alert(1)", "javascript:alert(1)"},
      {kBoard, "//host/p", "dasompan://host/p"},
      {"https://school.example/a/b?q#f", "//host/p", "https://host/p"},
      {"https://school.example/a/b?q#f", "c/d", "https://school.example/a/c/d"},
      {kBoard, "1a:b", "dasompan://board/1a:b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.address);
    EXPECT_EQ(resolve_address(c.base, c.address), c.expected);
  }
}

// The request the board sends for a timer under the cork theme.
json timer_request() {
  // Sets every option a timer window uses, so tests can change one key and keep the rest as a
  // reference. The fractional x and y exercise rounding, and hidden plus always-on-top checks that
  // a tool window keeps both flags.
  return {{"label", "timer_m3x9k2ab_1"},
          {"options",
           {{"url", "tools/timer.html?bg=%23e6d5b8&frame=%236d4c41&accent=%236d4c41&accentFg=%23fff"},
            {"title", "타이머"},
            {"width", 620},
            {"height", 520},
            {"x", 590.4},
            {"y", 264.5},
            {"minWidth", 380},
            {"minHeight", 320},
            {"decorations", false},
            {"alwaysOnTop", true},
            {"visible", false},
            {"backgroundColor", "#6d4c41"}}}};
}

// Unwraps an accepted outcome. A refusal records a non-fatal failure that carries the refusal text
// and yields a default WindowSpec, so the test goes on and reports its expectations rather than
// throwing from std::get.
WindowSpec accepted(const std::variant<WindowSpec, std::string>& outcome) {
  if (const std::string* error = std::get_if<std::string>(&outcome)) {
    ADD_FAILURE() << "refused: " << *error;
    return {};
  }
  return std::get<WindowSpec>(outcome);
}

TEST(WindowRequest, TimerWindowGetsEveryRequestedSetting) {
  const WindowSpec window = accepted(window_spec_from_request(kBoard, timer_request()));

  EXPECT_EQ(window.label, "timer_m3x9k2ab_1");
  EXPECT_EQ(window.url,
            "dasompan://board/tools/timer.html?bg=%23e6d5b8&frame=%236d4c41&accent=%236d4c41&accentFg=%23fff");
  // granted is true here because the url resolved to the board's own timer document; the next test
  // shows it false for an https page.
  EXPECT_TRUE(window.granted);
  EXPECT_EQ(window.title, "타이머");
  EXPECT_EQ(window.width, 620);
  EXPECT_EQ(window.height, 520);
  // 590.4 rounds down to 590 and 264.5 rounds up to 265.
  EXPECT_EQ(window.x, 590);
  EXPECT_EQ(window.y, 265);
  EXPECT_EQ(window.min_width, 380);
  EXPECT_EQ(window.min_height, 320);
  EXPECT_FALSE(window.decorated);
  EXPECT_TRUE(window.always_on_top);
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(window.focused) << "a hidden window must not take the focus";
  // resizable and maximizable were not in the request, so these are their defaults.
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.maximizable);
  EXPECT_EQ(window.background, "#6d4c41");
}

TEST(WindowRequest, WebPageWindowIsFramedAndOutsideTheGrant) {
  const json request = {{"label", "web_w_1"},
                        {"options",
                         {{"url", "https://school.example/menu?d=1"},
                          {"title", ""},
                          {"width", 1600},
                          {"height", 950},
                          {"x", 100},
                          {"y", 50},
                          {"decorations", true}}}};
  const WindowSpec window = accepted(window_spec_from_request(kBoard, request));

  EXPECT_FALSE(window.granted);
  EXPECT_EQ(window.url, "https://school.example/menu?d=1");
  EXPECT_TRUE(window.decorated);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_FALSE(window.always_on_top);
  EXPECT_EQ(window.width, 1600);
  EXPECT_EQ(window.height, 950);
  EXPECT_EQ(window.x, 100);
  EXPECT_EQ(window.y, 50);
  // No backgroundColor was sent, so the background stays empty.
  EXPECT_EQ(window.background, "");
}

TEST(WindowRequest, WindowWithoutOptionalSettingsGetsDefaults) {
  const WindowSpec window = accepted(
      window_spec_from_request(kBoard, {{"label", "web_w_2"}, {"options", {{"url", "http://example.org/"}}}}));

  EXPECT_EQ(window.title, "http://example.org/") << "the address stands in for a missing title";
  EXPECT_GT(window.width, 0);
  EXPECT_GT(window.height, 0);
  // x and y are optionals: without them they stay unset rather than becoming 0.
  EXPECT_FALSE(window.x.has_value());
  EXPECT_FALSE(window.y.has_value());
  EXPECT_TRUE(window.decorated);
  EXPECT_TRUE(window.visible);
}

// The scheme check ignores case (JAVASCRIPT: is refused below), but the stored url keeps the case
// it was sent with.
TEST(WindowRequest, WebAddressesKeepTheirSchemeCase) {
  const WindowSpec window =
      accepted(window_spec_from_request(kBoard, {{"label", "web_w_1"}, {"options", {{"url", "HTTPS://a.b/"}}}}));
  EXPECT_EQ(window.url, "HTTPS://a.b/");
}

TEST(WindowRequest, RefusedRequests) {
  // Builds the smallest request: a label and an options object holding only url, which may be any
  // json so that non-text addresses can be tried.
  const auto with = [](const char* label, json url) {
    return json{{"label", label}, {"options", {{"url", std::move(url)}}}};
  };
  const struct {
    const char* name;
    const char* caller;
    json request;
  } cases[] = {
      // a tool window shows only the board's own documents
      {"timer with a web page", kBoard, with("timer_x_1", "https://evil.example/")},
      {"timer with another dasompan host", kBoard, with("timer_x_1", "dasompan://board.evil/tools/timer.html")},
      {"timer with a network-path address", kBoard, with("timer_x_1", "//evil.example/x")},
      {"timer with javascript", kBoard, with("timer_x_1", "javascript:alert(1)")},
      {"timer with a local file", kBoard, with("timer_x_1", "file:///etc/passwd")},
      {"timer with a data document", kBoard, with("timer_x_1", "data:text/html,<script>x</script>")},
      {"timer resolved against a web page", "https://evil.example/", with("timer_x_1", "tools/timer.html")},
      // and of the board's documents only the timer document
      {"timer with the board", kBoard, with("timer_x_1", "index.html")},
      {"timer with the board's origin", kBoard, with("timer_x_1", "/")},
      {"timer with a board script", kBoard, with("timer_x_1", "js/state.js")},
      {"timer with a look-alike document", kBoard, with("timer_x_1", "tools/timer.html.bak")},
      {"timer with another tool", kBoard, with("timer_x_1", "tools/clock.html")},
      // a web-page window shows only http and https pages
      {"web with javascript", kBoard, with("web_w_1", "javascript:alert(1)")},
      {"web with a local file", kBoard, with("web_w_1", "file:///etc/passwd")},
      {"web with a board document", kBoard, with("web_w_1", "dasompan://board/index.html")},
      {"web with a relative board address", kBoard, with("web_w_1", "index.html")},
      {"web with a data document", kBoard, with("web_w_1", "data:text/html,x")},
      {"web with about:blank", kBoard, with("web_w_1", "about:blank")},
      {"web with ftp", kBoard, with("web_w_1", "ftp://files.example/")},
      {"web with javascript in capitals", kBoard, with("web_w_1", "JAVASCRIPT:alert(1)")},
      {"web with a space before javascript", kBoard, with("web_w_1", " javascript:alert(1)")},
      {"web with a tab inside javascript", kBoard, with("web_w_1", "java\tscript:alert(1)")},
      {"web with vbscript", kBoard, with("web_w_1", "vbscript:msgbox(1)")},
      {"web with a blob", kBoard, with("web_w_1", "blob:https://a.b/1")},
      {"web with a bare host name (a board address)", kBoard, with("web_w_1", "www.example.com")},
      {"web with a network-path address", kBoard, with("web_w_1", "//evil.example/x")},
      // labels
      {"second board", kBoard, with("main", "index.html")},
      {"label with a path", kBoard, with("timer/../x", "tools/timer.html")},
      {"label with a space", kBoard, with("timer x", "tools/timer.html")},
      {"empty label", kBoard, with("", "tools/timer.html")},
      {"label with a newline", kBoard, with("timer\n", "tools/timer.html")},
      {"label with korean", kBoard, with("timer_타이머", "tools/timer.html")},
      {"overlong label", kBoard, with(("timer_" + std::string(200, 'a')).c_str(), "tools/timer.html")},
      {"unknown kind of window", kBoard, with("foo_1", "https://a.b/")},
      {"capitalised web label", kBoard, with("Web_w_1", "https://a.b/")},
      // malformed requests
      {"no label", kBoard, {{"options", {{"url", "tools/timer.html"}}}}},
      {"label not a text", kBoard, {{"label", 5}, {"options", {{"url", "tools/timer.html"}}}}},
      {"no options", kBoard, {{"label", "timer_x_1"}}},
      {"options not an object", kBoard, {{"label", "timer_x_1"}, {"options", "tools/timer.html"}}},
      {"no address", kBoard, {{"label", "timer_x_1"}, {"options", {{"title", "t"}}}}},
      {"address not a text", kBoard, with("timer_x_1", 42)},
      {"request not an object", kBoard, json::array({"timer_x_1", "tools/timer.html"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = window_spec_from_request(c.caller, c.request);
    // The ASSERT stops at the first accepted row and prints the url it would have shown.
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome))
        << "accepted, showing " << std::get<WindowSpec>(outcome).url;
    // A refusal must also explain itself; an empty text counts as a failure.
    EXPECT_FALSE(std::get<std::string>(outcome).empty());
  }
}

TEST(WindowRequest, TimerWindowsShowTheTimerDocumentWithAnyQuery) {
  for (const char* address : {"tools/timer.html", "tools/timer.html?bg=%23fff", "./tools/timer.html#x",
                              "js/../tools/timer.html?accent=%23000", "/tools/timer.html",
                              "dasompan://board/tools/timer.html"}) {
    SCOPED_TRACE(address);
    json request = timer_request();
    request["options"]["url"] = address;
    const WindowSpec window = accepted(window_spec_from_request(kBoard, request));
    EXPECT_TRUE(window.url.starts_with("dasompan://board/tools/timer.html")) << window.url;
  }
}

// Everything a page could ask to put its window out of the teacher's reach.
json unruly_web_request(json x, json y, json width, json height) {
  // Sets each option the wrong way for the person at the board: minimums of 16384, no frame,
  // always on top, hidden, not resizable, not maximizable. Position and size are parameters so
  // that the fitting test can vary them.
  return {{"label", "web_w_1"},
          {"options",
           {{"url", "https://school.example/"},
            {"width", std::move(width)},
            {"height", std::move(height)},
            {"x", std::move(x)},
            {"y", std::move(y)},
            {"minWidth", 16384},
            {"minHeight", 16384},
            {"decorations", false},
            {"alwaysOnTop", true},
            {"visible", false},
            {"resizable", false},
            {"maximizable", false}}}};
}

// Every flag and minimum the page sent is overridden, whatever it asked.
TEST(WindowRequest, WebPageWindowIsAnOrdinaryWindowWhateverThePageAsks) {
  const WindowSpec window = accepted(window_spec_from_request(kBoard, unruly_web_request(-5000, 9000, 16384, 16384)));
  EXPECT_FALSE(window.granted);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_TRUE(window.decorated);
  EXPECT_FALSE(window.always_on_top);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.maximizable);
  EXPECT_EQ(window.min_width, 0);
  EXPECT_EQ(window.min_height, 0);
}

// Worked from the rows: on a 1920×1080 area the largest inner size is 1920−16 by 1080−48, which is
// 1904×1032, or 1904×992 above the panel. A window off the right and bottom is moved so that its
// frame ends at the edge: 1920−16−800 = 1104 and 1080−48−600 = 432. Positions are clamped to the
// area's origin. A window without a place stays unplaced but is sized for the first area. Sizes
// below 400×300 are raised, and a window between monitors goes to the nearer one.
TEST(WindowRequest, WebPageWindowFitsTheMonitorItAskedFor) {
  // Window sizes are inner sizes; the frame (up to 16 × 48 pixels) must fit too.
  const std::vector<Rect> with_panel = {{0, 0, 1920, 1040}};  // a panel along the bottom
  // Two monitors side by side; the second starts at x 1920 and is 1280×1024, which gives 1264×976
  // and x 2384 (3200−16−800) in the rows below.
  const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // Too small for the 400×300 minimum plus the frame, so fitting wins: 320−16 by 240−48 gives
  // 304×192.
  const std::vector<Rect> small = {{0, 0, 320, 240}};
  const struct {
    const char* name;
    std::vector<Rect> areas;
    json x, y, width, height;
    std::optional<int> to_x, to_y;
    int to_width, to_height;
  } cases[] = {
      {"already fits", kScreen, 100, 50, 1600, 950, 100, 50, 1600, 950},
      {"huge", kScreen, 0, 0, 16384, 16384, 0, 0, 1904, 1032},
      {"huge, above a panel", with_panel, 0, 0, 16384, 16384, 0, 0, 1904, 992},
      {"off the left and top", kScreen, -5000, -70, 800, 600, 0, 0, 800, 600},
      {"off the right and bottom", kScreen, 1900, 1070, 800, 600, 1104, 432, 800, 600},
      {"far away", kScreen, 60000, -60000, 800, 600, 1104, 0, 800, 600},
      {"tiny", kScreen, 10, 10, 1, 1, 10, 10, 400, 300},
      {"no place given", kScreen, nullptr, nullptr, 16384, 16384, std::nullopt, std::nullopt, 1904, 1032},
      {"no size given", kScreen, 10, 10, nullptr, nullptr, 10, 10, 800, 600},
      {"on the second monitor", two, 2000, 100, 1600, 1200, 1920, 0, 1264, 976},
      {"beyond the second monitor", two, 9000, 500, 800, 600, 2384, 376, 800, 600},
      {"between the monitors, nearer the first", two, 1800, 1070, 800, 600, 1104, 432, 800, 600},
      {"no place given: the primary monitor", two, nullptr, nullptr, 3000, 3000, std::nullopt, std::nullopt, 1904,
       1032},
      {"a screen smaller than the smallest window", small, 50, 50, 800, 600, 0, 0, 304, 192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowSpec window =
        accepted(window_spec_from_request(kBoard, unruly_web_request(c.x, c.y, c.width, c.height), c.areas));
    EXPECT_EQ(window.x, c.to_x);
    EXPECT_EQ(window.y, c.to_y);
    EXPECT_EQ(window.width, c.to_width);
    EXPECT_EQ(window.height, c.to_height);
  }
}

TEST(WindowRequest, TimerWindowsKeepWhatTheBoardAsks) {
  // The board places and sizes its own tool windows; only web pages are fitted.
  json request = timer_request();
  request["options"]["x"] = 5000;
  // This area would pull a web window back on screen, but the timer keeps x 5000 and its own size
  // and flags.
  const WindowSpec window = accepted(window_spec_from_request(kBoard, request, {{0, 0, 1280, 720}}));
  EXPECT_EQ(window.x, 5000);
  EXPECT_EQ(window.width, 620);
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(window.always_on_top);
}

// Only # followed by exactly 3 or 6 hex digits, in either case and with nothing around them, is
// kept. Anything else, including numbers and null, gives an empty background; the request itself
// is still accepted.
TEST(WindowRequest, OnlyRealColoursBecomeTheBackground) {
  const struct {
    json value;
    const char* background;
  } cases[] = {
      {"#6d4c41", "#6d4c41"}, {"#fff", "#fff"},     {"#A1B2C3", "#A1B2C3"}, {"red; x", ""},    {"#12345", ""},
      {"#1234567", ""},       {"#gggggg", ""},      {"6d4c41", ""},         {"#6d4c41 ", ""},  {"", ""},
      {"red", ""},            {"#fff;", ""},        {42, ""},               {nullptr, ""},     {"url(x)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    json request = timer_request();
    request["options"]["backgroundColor"] = c.value;
    const WindowSpec window = accepted(window_spec_from_request(kBoard, request));
    EXPECT_EQ(window.background, c.background);
  }
}

// Puts each odd value into all six number fields at once. The request must still be accepted, and
// every result must land in range: width and height 1 to 16384, minimums 0 to 16384, and
// coordinates within 65536 either way when they are set.
TEST(WindowRequest, SizesArePlausibleWhateverTheDocumentSends) {
  const double huge = 1e300;
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const json& value : {json(huge), json(-huge), json(infinity), json(-infinity), json(nan), json(1e12),
                           json(-1e12), json(0), json(-5), json(0.4), json("620"), json(true), json(nullptr)}) {
    SCOPED_TRACE(value.dump());
    json request = timer_request();
    for (const char* key : {"width", "height", "x", "y", "minWidth", "minHeight"}) request["options"][key] = value;
    const WindowSpec window = accepted(window_spec_from_request(kBoard, request));

    EXPECT_GE(window.width, 1);
    EXPECT_LE(window.width, 16384);
    EXPECT_GE(window.height, 1);
    EXPECT_LE(window.height, 16384);
    EXPECT_GE(window.min_width, 0);
    EXPECT_LE(window.min_width, 16384);
    EXPECT_GE(window.min_height, 0);
    EXPECT_LE(window.min_height, 16384);
    for (const std::optional<int>& coordinate : {window.x, window.y}) {
      if (!coordinate) continue;
      EXPECT_GE(*coordinate, -65536);
      EXPECT_LE(*coordinate, 65536);
    }
  }
}

// Positive halves round up (620.5 to 621). Width then has a floor of 1 while x may go negative, so
// −12.6 gives width 1 and x −13.
TEST(WindowRequest, SizesAreRoundedToWholePixels) {
  const struct {
    double requested;
    int width;
    int x;
  } cases[] = {
      {620.4, 620, 620}, {620.5, 621, 621}, {619.6, 620, 620}, {1.2, 1, 1}, {-12.6, 1, -13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    json request = timer_request();
    request["options"]["width"] = c.requested;
    request["options"]["x"] = c.requested;
    const WindowSpec window = accepted(window_spec_from_request(kBoard, request));
    EXPECT_EQ(window.width, c.width);
    EXPECT_EQ(window.x, c.x);
  }
}

// NaN and infinity count as absent, not as huge values: width falls back to its default and x
// stays unset. The height of 520 shows that one bad value does not reset the other settings.
TEST(WindowRequest, NonFiniteNumbersAreTreatedAsMissing) {
  json request = timer_request();
  request["options"]["width"] = std::numeric_limits<double>::quiet_NaN();
  request["options"]["x"] = std::numeric_limits<double>::infinity();
  const WindowSpec window = accepted(window_spec_from_request(kBoard, request));

  // The default width comes from a bare timer request, so the comparison does not hard-code the
  // number.
  const WindowSpec defaults = accepted(window_spec_from_request(
      kBoard, {{"label", "timer_x_1"}, {"options", {{"url", "tools/timer.html"}}}}));
  EXPECT_EQ(window.width, defaults.width);
  EXPECT_FALSE(window.x.has_value());
  EXPECT_EQ(window.height, 520) << "the other settings are kept";
}

}  // namespace
