/*
 * Builds a self-contained HTML page, returned as a string, that explains why a web-page window's
 * address did not load. explanation_of maps the backend's LoadFailure to one sentence and two
 * tips. failed_load_page passes the address through text::repair_utf8 and then escape_html before
 * inserting it, adds the fixed stylesheet, and adds a retry link only when is_web_address accepts
 * the raw address. The page's own Content-Security-Policy meta tag allows inline styles and
 * nothing else.
 */
#include "app/failed_load_page.h"

#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace dasompan::app {
namespace {

using backend::LoadFailure;

// The texts are pointers to string literals of static storage, so an Explanation can be returned
// by value with nothing to free; there are always exactly two tips.
struct Explanation {
  const char* what;
  std::array<const char*, 2> tips;
};

Explanation explanation_of(LoadFailure failure) {
  // Other, and any value this switch does not list, falls out of it to the general text below, so
  // every failure gets an explanation.
  switch (failure) {
    case LoadFailure::HostNotFound:
      return {"이 주소의 사이트를 찾지 못했습니다.",
              {"주소에 틀린 글자가 없는지 확인해 주세요.", "인터넷에 연결되어 있는지 확인해 주세요."}};
    case LoadFailure::Refused:
      return {"사이트가 연결을 받아 주지 않았습니다.",
              {"주소가 맞는지 확인해 주세요.", "잠시 뒤에 다시 시도해 주세요."}};
    case LoadFailure::Unreachable:
      return {"이 컴퓨터에서 사이트까지 연결되지 않았습니다.",
              {"인터넷(랜선이나 와이파이)에 연결되어 있는지 확인해 주세요.", "잠시 뒤에 다시 시도해 주세요."}};
    case LoadFailure::TimedOut:
      return {"사이트가 너무 오래 대답하지 않았습니다.",
              {"잠시 뒤에 다시 시도해 주세요.", "인터넷 연결이 느리거나 끊기지 않았는지 확인해 주세요."}};
    case LoadFailure::Insecure:
      return {"사이트와 안전하게 연결할 수 없어 열지 않았습니다.",
              {"컴퓨터의 날짜와 시각이 맞는지 확인해 주세요.", "계속 이러면 학교 전산 담당자에게 알려 주세요."}};
    case LoadFailure::Other:
      break;
  }
  return {"페이지를 불러오지 못했습니다.", {"주소가 맞는지 확인해 주세요.", "잠시 뒤에 다시 시도해 주세요."}};
}

// Text for element content and quoted attribute values.
std::string escape_html(std::string_view text) {
  std::string out;
  // The output is at least as long as the input, because each escaped character only grows, for
  // example '&' becomes five characters.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // Quotes are escaped as well as angle brackets because the same text is placed inside the
      // double-quoted href attribute of the retry link, for example a"b becomes a&quot;b.
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Only a web address may be followed again: anything else in a link could
// run in the page's place.
bool is_web_address(std::string_view address) {
  std::string start(address.substr(0, 8));
  std::transform(start.begin(), start.end(), start.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return start.starts_with("http://") || start.starts_with("https://");
}

// The board's frame brown around a white card, its dark green for the
// button; the fonts only as installed, since an outside page gets none of
// the board's files.
constexpr const char* kStyle = R"(
*, *::before, *::after { box-sizing: border-box; }
html, body { margin: 0; min-height: 100%; }
body {
  display: flex; align-items: center; justify-content: center;
  min-height: 100vh; padding: 24px;
  background: #5d4037; color: #212529;
  font-family: "Pretendard Variable", "Pretendard", "Noto Sans CJK KR", "Malgun Gothic", sans-serif;
  line-height: 1.5;
}
main {
  width: min(560px, 100%); padding: 28px 32px;
  background: #fff; border-radius: 16px; box-shadow: 0 8px 28px rgba(0, 0, 0, 0.25);
}
h1 { margin: 0 0 8px; font-size: 1.5rem; font-weight: 800; }
.what { margin: 0 0 14px; font-size: 1.05rem; color: #495057; }
.address {
  margin: 0 0 18px; padding: 8px 12px; border-radius: 8px;
  background: #f1f3f5; color: #495057; font-size: 0.9rem; overflow-wrap: anywhere;
}
h2 { margin: 0 0 6px; font-size: 1rem; font-weight: 700; }
ul { margin: 0 0 14px; padding-left: 1.2em; }
li { margin: 2px 0; }
.edit { margin: 0 0 20px; font-size: 0.88rem; color: #868e96; }
.retry {
  display: inline-block; padding: 10px 18px; border-radius: 10px;
  background: #0f2e21; color: #fff; font-weight: 700; text-decoration: none;
}
.retry:hover { filter: brightness(1.25); }
.retry:focus-visible { outline: 2px solid #0f2e21; outline-offset: 2px; }
)";

}  // namespace

std::string failed_load_page(std::string_view address, LoadFailure failure) {
  const Explanation explanation = explanation_of(failure);
  // The address comes from outside: as text, never as markup.
  const std::string shown = escape_html(text::repair_utf8(address));
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>웹페이지를 열 수 없습니다</title>\n<style>";
  page += kStyle;
  page += "</style>\n</head>\n<body>\n<main>\n<h1>웹페이지를 열 수 없습니다</h1>\n<p class=\"what\">";
  page += explanation.what;
  page += "</p>\n<p class=\"address\">";
  page += shown;
  page += "</p>\n<h2>이렇게 해 보세요</h2>\n<ul>\n";
  for (const char* tip : explanation.tips) {
    page += "<li>";
    page += tip;
    page += "</li>\n";
  }
  page += "</ul>\n<p class=\"edit\">주소를 고치려면 다솜판에서 이 아이콘의 ‘주소 편집’ 단추를 누르세요.</p>\n";
  // The test uses the raw address, but the link target uses the repaired and escaped text. An
  // address such as "javascript:..." is still shown as text, but it gets no link.
  if (is_web_address(address)) page += "<a class=\"retry\" href=\"" + shown + "\">다시 시도</a>\n";
  page += "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace dasompan::app
