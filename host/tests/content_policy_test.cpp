/*
 * Checks the board's content policy string by splitting it into directives and their sources, then
 * comparing them with what the board's scripts need. One test reads two base addresses out of UI
 * script files and requires that host sources appear only in img-src and connect-src, each with
 * exactly its one address. The other test pins the keyword sources of each listed directive, and
 * bans "*", 'unsafe-eval', and 'unsafe-inline' outside style-src.
 */
#include "grant/content_policy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dasompan::grant::kBoardContentPolicy;

// directive name -> its sources, in order.
std::map<std::string, std::vector<std::string>> directives_of(std::string_view policy) {
  std::map<std::string, std::vector<std::string>> out;
  std::stringstream all{std::string(policy)};
  std::string directive;
  // Splitting on ';' leaves an empty or blank piece after a trailing semicolon, which the name
  // check below skips.
  while (std::getline(all, directive, ';')) {
    std::stringstream words(directive);
    std::string name;
    if (!(words >> name)) continue;
    // Without this check a repeated directive would silently have its sources appended to the
    // first one's.
    EXPECT_FALSE(out.contains(name)) << "directive given twice: " << name;
    std::string source;
    while (words >> source) out[name].push_back(source);
    // A directive with no sources still gets an entry, with an empty list, so containment checks
    // see it.
    out.try_emplace(name);
  }
  return out;
}

// Sources that name a host: not a keyword ('self', 'none'…) and not a bare
// scheme (data:, blob:).
std::set<std::string> outside_origins(const std::vector<std::string>& sources) {
  std::set<std::string> out;
  for (const std::string& source : sources) {
    if (source.starts_with('\'') || source.ends_with(':')) continue;
    out.insert(source);
  }
  return out;
}

std::string read_ui_file(const std::string& name) {
  std::ifstream in(std::string(UI_ROOT) + "/" + name, std::ios::binary);
  // A failed open records a failure but goes on, so the caller gets an empty text and its own
  // search fails too.
  EXPECT_TRUE(in.good()) << "cannot read ui/" << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The origin of the address a board script keeps in `const NAME = '…'`.
std::string origin_in_script(const std::string& file, const std::string& name) {
  const std::string text = read_ui_file(file);
  std::smatch match;
  const std::regex declaration("const " + name + R"( = '([a-z]+://[^/']+)[^']*';)");
  if (!std::regex_search(text, match, declaration)) {
    ADD_FAILURE() << name << " not found in ui/" << file;
    return {};
  }
  return match[1];
}

TEST(ContentPolicy, OutsideOriginsAreExactlyTheServicesTheBoardUses) {
  const auto directives = directives_of(kBoardContentPolicy);
  const std::string symbols = origin_in_script("kaac-catalog.js", "KAAC_BASE");
  const std::string school_data = origin_in_script("js/neis.js", "NEIS_BASE");
  // Pins the scripts' addresses, so that changing them forces a matching change in the policy.
  EXPECT_EQ(symbols, "http://220.69.171.28:8080");
  EXPECT_EQ(school_data, "https://open.neis.go.kr");

  for (const auto& [name, sources] : directives) {
    SCOPED_TRACE(name);
    std::set<std::string> expected;
    // Every other directive keeps an empty expected set, so any host in it fails.
    if (name == "img-src") expected = {symbols};
    if (name == "connect-src") expected = {school_data};
    EXPECT_EQ(outside_origins(sources), expected);
  }
  // The loop above cannot notice a missing directive, so these two checks are needed.
  EXPECT_TRUE(directives.contains("img-src"));
  EXPECT_TRUE(directives.contains("connect-src"));
}

TEST(ContentPolicy, InjectedMarkupRunsNothingAndLoadsNothingFromElsewhere) {
  const auto directives = directives_of(kBoardContentPolicy);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"font-src", {"'self'"}},
      {"frame-src", {"'self'"}},
      {"worker-src", {"'self'"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'none'"}},
      {"form-action", {"'none'"}},
  };
  for (const auto& [name, sources] : expected) {
    SCOPED_TRACE(name);
    // ASSERT ends the test here, because at() would throw on a missing directive.
    ASSERT_TRUE(directives.contains(name));
    // The sources are compared as vectors, so their order matters as well.
    EXPECT_EQ(directives.at(name), sources);
  }
  for (const auto& [name, sources] : directives) {
    SCOPED_TRACE(name);
    for (const std::string& source : sources) {
      EXPECT_NE(source, "*");
      EXPECT_NE(source, "'unsafe-eval'");
      if (name != "style-src") {
        EXPECT_NE(source, "'unsafe-inline'");
      }
    }
  }
}

}  // namespace
