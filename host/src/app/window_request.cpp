/*
 * Turns a page's request for a new window into a backend::WindowSpec, or into an error text.
 * window_spec_from_request checks the label and options, resolves the url against the calling
 * document with resolve_address, and then applies the rule for the window's kind from
 * grant::kind_of: the board is refused, a timer may show only what grant::may_show accepts, and a
 * web page may show only http or https. Numeric and boolean options are read leniently: a wrong
 * type falls back to a default, and numbers are rounded and then clamped. Web-page windows then
 * pass through make_ordinary_window, which overrides the page's choices about frame, visibility
 * and staying on top, and fits the size and place to a work area.
 */
#include "app/window_request.h"

#include "grant/access_grant.h"
#include "grant/window_kind.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

namespace dasompan::app {
namespace {

using nlohmann::json;

// A scheme is a letter followed by letters, digits, '+', '-' or '.', up to the first colon. So
// "c:/x" has a scheme, while "/a:b" and "a/b:c" are treated as relative addresses.
bool has_scheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// Lets "HTTPS:..." compare equal to "https".
std::string lowercase_scheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  std::string scheme(address.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

// "scheme://authority" of an absolute address.
std::string_view origin_of(std::string_view address) {
  const std::size_t authority = address.find("://");
  if (authority == std::string_view::npos) return address.substr(0, address.find(':') + 1);
  const std::size_t path = address.find_first_of("/?#", authority + 3);
  return address.substr(0, path);
}

// Removes "." and ".." segments of a path that begins with "/".
std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> kept;
  // Parsing starts at 1 to skip the leading '/'. The loop runs while start is at most the path's
  // size, so a trailing slash yields a last, empty segment and "/a/" stays "/a/".
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    const bool last = end == path.size();
    // Trace of "/a/b/../c/.": "b" is popped, "c" is kept, and the final "." adds an empty segment,
    // giving "/a/c/". A ".." at the root removes nothing, so "/../x" becomes "/x".
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      if (last) kept.push_back("");
    } else if (segment == ".") {
      if (last) kept.push_back("");
    } else {
      kept.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string_view segment : kept) {
    out += '/';
    out += segment;
  }
  // This case is reached only for an empty path, which becomes "/".
  return out.empty() ? "/" : out;
}

std::optional<int> whole_number(const json& options, const char* key, int low, int high) {
  if (!options.contains(key) || !options.at(key).is_number()) return std::nullopt;
  // Only JSON numbers are accepted; a string such as "800" gives nullopt, and the caller's default
  // applies. Rounding and clamping happen in double before the cast, so the int conversion stays
  // in range. For example, a width of 99999.6 becomes 16384, and 0.4 becomes 1.
  const double value = options.at(key).get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return static_cast<int>(std::clamp(std::round(value), static_cast<double>(low), static_cast<double>(high)));
}

bool flag(const json& options, const char* key, bool fallback) {
  // Only true JSON booleans count; the string "false" or the number 0 gives the fallback.
  if (!options.contains(key) || !options.at(key).is_boolean()) return fallback;
  return options.at(key).get<bool>();
}

bool is_colour(std::string_view text) {
  // Accepts "#rgb" or "#rrggbb" in hex digits only. A rejected value such as "#12345" or "red"
  // leaves the spec's own background unchanged.
  if (text.size() != 4 && text.size() != 7) return false;
  if (text.front() != '#') return false;
  return std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The smallest web-page window: a page must stay usable and its frame easy
// to grab.
constexpr int kWebMinWidth = 400;
constexpr int kWebMinHeight = 300;
// Room for the window manager's frame around a web page, whose size is not
// known before the window is shown: the whole frame must fit on the screen.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

// A length between the smallest allowed and what is available; what is
// available wins on a screen smaller than the smallest allowed.
int fit_length(int requested, int smallest, int available) {
  // For example, with smallest 400 and available 1904: a request of 300 gives 400, and 3000 gives
  // 1904. With 200 available, the result is 200, and it is never below 1.
  return std::max(1, std::min(std::max(requested, smallest), available));
}

// Distance from a point to a rectangle, zero inside it.
long long distance_squared(const backend::Rect& area, int x, int y) {
  // The right and bottom edges are taken as area.x + width - 1 and area.y + height - 1, so a point
  // just past the right edge is at distance 1. The products are computed in long long.
  const long long dx = x < area.x ? area.x - x : (x >= area.x + area.width ? x - (area.x + area.width - 1) : 0);
  const long long dy = y < area.y ? area.y - y : (y >= area.y + area.height ? y - (area.y + area.height - 1) : 0);
  return dx * dx + dy * dy;
}

// The work area a window asked for at (x, y) belongs on: the one holding the
// point, or the nearest; without a point, the primary monitor's.
std::optional<backend::Rect> area_for(std::span<const backend::Rect> areas, const std::optional<int>& x,
                                      const std::optional<int>& y) {
  if (areas.empty()) return std::nullopt;
  // If only one of x and y is given, the point is treated as absent and the first area is used.
  // When two areas are equally close, min_element keeps the earlier one.
  if (!x || !y) return areas.front();
  return *std::min_element(areas.begin(), areas.end(), [&](const backend::Rect& a, const backend::Rect& b) {
    return distance_squared(a, *x, *y) < distance_squared(b, *x, *y);
  });
}

// A web page decides nothing about its window but its title and first size
// and place, and those only within the screen: a page must never hide
// itself, cover the board for good or put itself out of reach.
void make_ordinary_window(backend::WindowSpec& spec, std::span<const backend::Rect> work_areas) {
  // These fields are set whatever the page asked for. The minimum sizes are reset to zero, so a
  // page's minWidth or minHeight has no effect on a web-page window.
  spec.visible = true;
  spec.focused = true;
  spec.decorated = true;
  spec.resizable = true;
  spec.maximizable = true;
  spec.always_on_top = false;
  spec.min_width = 0;
  spec.min_height = 0;

  const std::optional<backend::Rect> area = area_for(work_areas, spec.x, spec.y);
  // With no work areas known, only the minimum sizes are applied; the size gets no upper limit and
  // x and y stay as requested.
  if (!area) {
    spec.width = std::max(spec.width, kWebMinWidth);
    spec.height = std::max(spec.height, kWebMinHeight);
    return;
  }
  // For example, a work area 1920 wide with a requested width of 2500 gives fit_length(2500, 400,
  // 1904), which is 1904.
  spec.width = fit_length(spec.width, kWebMinWidth, area->width - kFrameAllowanceWidth);
  spec.height = fit_length(spec.height, kWebMinHeight, area->height - kFrameAllowanceHeight);
  // The place is clamped only when both coordinates are given. For example, area x 0, width 1920,
  // requested x 1800 and width 800 give an outer width of 816, so x becomes 1104. If the outer
  // size exceeds the area, the max keeps the top-left corner at the area's edge.
  if (spec.x && spec.y) {
    const int outer_width = spec.width + kFrameAllowanceWidth;
    const int outer_height = spec.height + kFrameAllowanceHeight;
    spec.x = std::max(area->x, std::min(*spec.x, area->x + area->width - outer_width));
    spec.y = std::max(area->y, std::min(*spec.y, area->y + area->height - outer_height));
  }
}

bool is_label(std::string_view label) {
  // Allows 1 to 128 ASCII letters, digits, '_' or '-', so a label cannot carry '/', ':' or spaces.
  if (label.empty() || label.size() > 128) return false;
  return std::all_of(label.begin(), label.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

}  // namespace

std::string resolve_address(std::string_view base, std::string_view address) {
  // An absolute address is returned unchanged. An address starting with "//" takes only the
  // caller's scheme.
  if (has_scheme(address)) return std::string(address);
  if (address.starts_with("//")) return std::string(base.substr(0, base.find(':') + 1)) + std::string(address);

  const std::string origin(origin_of(base));
  const std::string_view base_rest = base.substr(origin.size());
  std::string_view base_path = base_rest.substr(0, base_rest.find_first_of("?#"));
  // The calling document's "?query" without its fragment; empty when it has none.
  const std::string_view base_query = base_rest.substr(0, base_rest.find('#')).substr(base_path.size());
  if (base_path.empty()) base_path = "/";

  std::string_view relative_path = address;
  std::string_view suffix;
  if (const std::size_t cut = address.find_first_of("?#"); cut != std::string_view::npos) {
    relative_path = address.substr(0, cut);
    suffix = address.substr(cut);
  }
  std::string path;
  std::string_view kept_query;
  if (relative_path.empty()) {
    path = std::string(base_path);
    // A reference without path or query ("", "#top") stays on the same document, query included.
    if (!suffix.starts_with('?')) kept_query = base_query;
  } else if (relative_path.front() == '/') {
    path = std::string(relative_path);
  } else {
    path = std::string(base_path.substr(0, base_path.rfind('/') + 1)) + std::string(relative_path);
  }
  return origin + remove_dot_segments(path) + std::string(kept_query) + std::string(suffix);
}

std::variant<backend::WindowSpec, std::string> window_spec_from_request(std::string_view caller_uri,
                                                                        const json& args,
                                                                        std::span<const backend::Rect> work_areas) {
  // The checks run in order: label, then address, then kind. The error text names the first check
  // that fails.
  if (!args.is_object() || !args.contains("label") || !args.at("label").is_string()) {
    return std::string("a new window needs a label");
  }
  const std::string label = args.at("label").get<std::string>();
  if (!is_label(label)) return "unusable window label: " + label;

  const json options = args.contains("options") && args.at("options").is_object() ? args.at("options") : json::object();
  if (!options.contains("url") || !options.at("url").is_string()) return std::string("a new window needs an address");

  backend::WindowSpec spec;
  spec.label = label;
  // A relative url takes its scheme from the calling document, so the kind checks below see the
  // resolved address and not the one the page sent.
  spec.url = resolve_address(caller_uri, options.at("url").get<std::string>());
  spec.granted = grant::is_granted_window(label);

  const grant::WindowKind kind = grant::kind_of(label);
  // The board's label passes is_label, so it is refused here by kind.
  if (kind == grant::WindowKind::Board) return std::string("the board window exists only once");
  if (kind == grant::WindowKind::Timer) {
    if (!grant::may_show(label, spec.url)) return "a timer window shows only the timer document: " + spec.url;
  } else if (kind == grant::WindowKind::WebPage) {
    const std::string scheme = lowercase_scheme(spec.url);
    if (scheme != "http" && scheme != "https") return "a web-page window shows only http and https pages: " + spec.url;
  } else {
    return "unknown kind of window: " + label;
  }

  // Without a title given as a string, the resolved address is used as the title.
  spec.title = options.contains("title") && options.at("title").is_string() ? options.at("title").get<std::string>()
                                                                           : spec.url;
  spec.width = whole_number(options, "width", 1, 16384).value_or(800);
  spec.height = whole_number(options, "height", 1, 16384).value_or(600);
  // x and y stay empty when they are absent or not numbers; make_ordinary_window then places
  // nothing.
  spec.x = whole_number(options, "x", -65536, 65536);
  spec.y = whole_number(options, "y", -65536, 65536);
  spec.min_width = whole_number(options, "minWidth", 0, 16384).value_or(0);
  spec.min_height = whole_number(options, "minHeight", 0, 16384).value_or(0);
  spec.decorated = flag(options, "decorations", true);
  spec.resizable = flag(options, "resizable", true);
  spec.maximizable = flag(options, "maximizable", true);
  spec.always_on_top = flag(options, "alwaysOnTop", false);
  spec.visible = flag(options, "visible", true);
  // A window that is not visible is also not marked as focused.
  spec.focused = spec.visible;
  if (options.contains("backgroundColor") && options.at("backgroundColor").is_string() &&
      is_colour(options.at("backgroundColor").get<std::string>())) {
    spec.background = options.at("backgroundColor").get<std::string>();
  }
  // This runs last, so for a web page it overrides the decorations, resizable, maximizable,
  // alwaysOnTop, visible and minimum sizes read above. Timer windows keep the values read above.
  if (kind == grant::WindowKind::WebPage) make_ordinary_window(spec, work_areas);
  return spec;
}

}  // namespace dasompan::app
