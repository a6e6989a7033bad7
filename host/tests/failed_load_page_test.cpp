/*
 * Tests the HTML page that failed_load_page builds when a load fails. There is a Korean page for
 * each LoadFailure, with its own message and tip. The address is escaped and shown as text and as
 * a retry link. The link is offered only for http or https addresses, in any letter case. Bytes
 * that are not UTF-8 are replaced.
 */
#include "app/failed_load_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using dasompan::app::failed_load_page;
using dasompan::backend::LoadFailure;

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one past each hit, so overlapping hits count: count("aaa", "aa") is 2.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FailedLoadPage, SaysInKoreanWhatHappenedAndWhatToTry) {
  const struct {
    LoadFailure failure;
    const char* what;
    const char* a_tip;
  } cases[] = {
      {LoadFailure::HostNotFound, "이 주소의 사이트를 찾지 못했습니다.", "주소에 틀린 글자가 없는지 확인해 주세요."},
      {LoadFailure::Refused, "사이트가 연결을 받아 주지 않았습니다.", "잠시 뒤에 다시 시도해 주세요."},
      {LoadFailure::Unreachable, "이 컴퓨터에서 사이트까지 연결되지 않았습니다.", "(랜선이나 와이파이)"},
      {LoadFailure::TimedOut, "사이트가 너무 오래 대답하지 않았습니다.", "잠시 뒤에 다시 시도해 주세요."},
      {LoadFailure::Insecure, "사이트와 안전하게 연결할 수 없어 열지 않았습니다.", "날짜와 시각이 맞는지"},
      {LoadFailure::Other, "페이지를 불러오지 못했습니다.", "주소가 맞는지 확인해 주세요."},
  };
  std::set<std::string> pages;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same address is used for every failure, so the pages can differ only by the failure.
    const std::string page = failed_load_page("http://127.0.0.1:9/", c.failure);
    EXPECT_NE(page.find("<html lang=\"ko\">"), std::string::npos);
    EXPECT_NE(page.find("<h1>웹페이지를 열 수 없습니다</h1>"), std::string::npos);
    EXPECT_NE(page.find(c.what), std::string::npos);
    EXPECT_NE(page.find(c.a_tip), std::string::npos);
    EXPECT_NE(page.find("<p class=\"address\">http://127.0.0.1:9/</p>"), std::string::npos);
    EXPECT_NE(page.find("<a class=\"retry\" href=\"http://127.0.0.1:9/\">다시 시도</a>"), std::string::npos);
    pages.insert(page);
  }
  // The set size equals the case count only if no two failures share a page.
  EXPECT_EQ(pages.size(), std::size(cases)) << "each failure has its own page";
}

TEST(FailedLoadPage, TheAddressIsShownAsTextNeverAsMarkup) {
  // The address holds a quote, angle brackets, an apostrophe and an entity, so that each escape is
  // exercised.
  const std::string address = "https://evil.example/\"><script>alert('x')</script><img src=x onerror=alert(1)>&amp;";
  const std::string page = failed_load_page(address, LoadFailure::Refused);
  EXPECT_EQ(count(page, "<script"), 0u) << page;
  EXPECT_EQ(count(page, "<img"), 0u);
  const std::string escaped =
      "https://evil.example/&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"
      "&lt;img src=x onerror=alert(1)&gt;&amp;amp;";
  // The "&amp;" in the address must come out as "&amp;amp;", which shows that "&" itself is
  // escaped and not left as an entity.
  EXPECT_EQ(count(page, escaped), 2u) << "once as text, once in the link";
  // Nothing outside runs or loads, whatever the engine makes of the page.
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
}

TEST(FailedLoadPage, OnlyAWebAddressIsOfferedAgain) {
  // None of these is an http or https address; the empty address is one of them.
  for (const char* address : {"javascript:alert(1)", "data:text/html,x", "file:///etc/passwd", "", "httpx://a.b/"}) {
    SCOPED_TRACE(address);
    const std::string page = failed_load_page(address, LoadFailure::Other);
    EXPECT_EQ(page.find("href="), std::string::npos);
    EXPECT_NE(page.find("페이지를 불러오지 못했습니다."), std::string::npos);
  }
  // The scheme is matched in any letter case, and the address is kept as given.
  EXPECT_NE(failed_load_page("HTTPS://A.B/", LoadFailure::Other).find("href=\"HTTPS://A.B/\""), std::string::npos);
}

TEST(FailedLoadPage, AnAddressThatIsNotUtf8StaysText) {
  const std::string page = failed_load_page("http://a.b/\xff\xfe", LoadFailure::Other);
  // Each invalid byte becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_NE(page.find("http://a.b/\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
