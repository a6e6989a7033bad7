/*
 * Checks that the asset table gives back each UI file exactly, picks media types by extension, and
 * serves requests by key. The first tests compare the embedded table with the ui/ folder on disk,
 * walked the way the build walks it. Later tests build small tables by hand with HandMadeTable,
 * which Brotli-compresses content and lays out StoredAsset entries sorted by key. HandMadeTable
 * keeps the key strings and compressed bytes in storage it owns, so it must outlive the AssetTable
 * it returns. Request handling is checked in order: the query and fragment are cut first, then
 * percent escapes are decoded, then the key is looked up.
 */
#include "assets/asset_table.h"
#include "assets/embedded_assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dasompan::assets::AssetResponse;
using dasompan::assets::AssetTable;
using dasompan::assets::kEmbeddedAssetCount;
using dasompan::assets::kEmbeddedAssets;
using dasompan::assets::media_type_for;
using dasompan::assets::StoredAsset;

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, not an
// error.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The part of a media type before its parameters: "text/html".
std::string essence(std::string_view media_type) {
  // With no ';' the find returns npos and substr keeps the whole string; "text/html;
  // charset=utf-8" becomes "text/html " and then loses the trailing space.
  std::string_view out = media_type.substr(0, media_type.find(';'));
  while (!out.empty() && out.back() == ' ') out.remove_suffix(1);
  return std::string(out);
}

// What the build ships from ui/: everything but development-only files
// (tests at the top, node_modules and dot files anywhere).
std::map<std::string, fs::path> shipped_ui_files() {
  // UI_ROOT is a compile-time path to the ui folder; keys are made relative to it.
  const fs::path root = UI_ROOT;
  std::map<std::string, fs::path> files;
  // The loop is written by hand rather than as a range-for because skipping a folder needs the
  // iterator's disable_recursion_pending.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    const std::string name = it->path().filename().string();
    // Dot names and node_modules are skipped at any depth, but tests only directly under the root:
    // ui/tests is dropped, while a tests folder inside ui/tools would be kept.
    const bool development_only = name.front() == '.' || name == "node_modules" ||
                                  (it.depth() == 0 && name == "tests");
    if (development_only) {
      // Without this, the walk would still descend into a skipped folder and add the files inside
      // it.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files["/" + relative.generic_string()] = it->path();
  }
  return files;
}

std::vector<unsigned char> brotli(std::string_view bytes) {
  // BrotliEncoderMaxCompressedSize answers 0 when it cannot bound the output, so a fixed margin
  // over the input size is used instead.
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::vector<unsigned char> out(size);
  // size goes in as the buffer's capacity and comes back as the number of bytes actually written,
  // which the resize below keeps.
  const bool ok = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                        bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                                        out.data());
  if (!ok) throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

// A small table made by hand, laid out like the one the build writes.
class HandMadeTable {
 public:
  // Stores `content` under `key`; keys given the same `blob_name` share one
  // stored copy, the way the build stores identical files.
  void add(std::string key, std::string_view content, const std::string& blob_name = {}) {
    // With no blob name the key itself names the blob, so each such key gets its own compressed
    // copy.
    const std::string name = blob_name.empty() ? key : blob_name;
    auto [it, inserted] = blobs_.try_emplace(name);
    // Only the first add under a blob name compresses anything. Later adds reuse the stored bytes
    // and supply only the claimed original size.
    if (inserted) it->second = std::make_unique<std::vector<unsigned char>>(brotli(content));
    add_raw(std::move(key), *it->second, content.size());
  }

  // Stores arbitrary bytes as the compressed value, claiming `original_size`.
  void add_raw(std::string key, const std::vector<unsigned char>& compressed, std::size_t original_size) {
    // Each key string is held through unique_ptr, so its address stays fixed when keys_ grows.
    keys_.push_back(std::make_unique<std::string>(std::move(key)));
    // The entry holds a raw pointer into a vector owned by blobs_ or raw_; those vectors are also
    // held through unique_ptr so the pointer stays valid.
    entries_.push_back({*keys_.back(), compressed.data(), compressed.size(), original_size});
    // Re-sorting after every insertion keeps entries_ in ascending key order, whatever order the
    // keys are added in.
    std::sort(entries_.begin(), entries_.end(),
              [](const StoredAsset& x, const StoredAsset& y) { return x.key < y.key; });
  }

  // The returned table refers to bytes owned by this object, so it is only usable while this
  // HandMadeTable lives.
  AssetTable table() const { return AssetTable(entries_); }

  // Takes ownership of bytes meant for add_raw and returns a reference whose data() stays put for
  // the life of this object.
  std::vector<unsigned char>& keep(std::vector<unsigned char> bytes) {
    raw_.push_back(std::make_unique<std::vector<unsigned char>>(std::move(bytes)));
    return *raw_.back();
  }

 private:
  std::vector<std::unique_ptr<std::string>> keys_;
  // Blob name to compressed bytes; this is how keys given the same blob name end up sharing one
  // copy.
  std::map<std::string, std::unique_ptr<std::vector<unsigned char>>> blobs_;
  std::vector<std::unique_ptr<std::vector<unsigned char>>> raw_;
  std::vector<StoredAsset> entries_;
};

TEST(EmbeddedAssets, EveryShippedUiFileRoundTripsByteForByte) {
  const AssetTable& table = AssetTable::embedded();
  const std::map<std::string, fs::path> files = shipped_ui_files();
  // Guards against a wrong UI_ROOT, which would leave the loop below with nothing to check and the
  // test passing.
  ASSERT_FALSE(files.empty()) << "nothing found under " << UI_ROOT;
  ASSERT_TRUE(files.count("/index.html"));

  for (const auto& [key, path] : files) {
    SCOPED_TRACE(key);
    const std::optional<std::string> stored = table.read(key);
    ASSERT_TRUE(stored.has_value()) << "missing from the table";
    // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing whole files; only the
    // two sizes are reported.
    EXPECT_TRUE(*stored == file_bytes(path)) << "stored " << stored->size() << " bytes, file has "
                                             << fs::file_size(path);

    const AssetResponse response = table.serve(key);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.media_type, media_type_for(key));
    EXPECT_TRUE(response.body == *stored);
  }
}

TEST(EmbeddedAssets, EveryListedKeyCanBeReadAndNothingDevelopmentOnlyIsShipped) {
  const AssetTable& table = AssetTable::embedded();
  const std::vector<std::string_view> keys = table.keys();
  ASSERT_FALSE(keys.empty());
  std::set<std::string_view> seen;
  for (const std::string_view key : keys) {
    SCOPED_TRACE(std::string(key));
    // set::insert returns false in .second when the key was already present, which flags a
    // duplicate.
    EXPECT_TRUE(seen.insert(key).second) << "listed twice";
    ASSERT_TRUE(key.starts_with('/'));
    EXPECT_TRUE(table.read(key).has_value()) << "listed but cannot be looked up";
    EXPECT_FALSE(key.starts_with("/tests/"));
    // Searching for "/." catches dot files and dot folders at any depth, not just at the top.
    EXPECT_EQ(key.find("/."), std::string_view::npos);
    EXPECT_EQ(key.find("node_modules"), std::string_view::npos);
  }
}

TEST(EmbeddedAssets, IdenticalContentsShareOneStoredCopy) {
  // Original bytes -> the first entry that held them.
  std::map<std::string, const StoredAsset*> first_with;
  // Walks the raw embedded array rather than keys(), so every stored entry is seen, including any
  // that share bytes.
  for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i) {
    const StoredAsset& entry = kEmbeddedAssets[i];
    const std::optional<std::string> bytes = AssetTable::embedded().read(entry.key);
    ASSERT_TRUE(bytes.has_value()) << entry.key;
    // The map is keyed by decompressed content. A failed insert means an earlier entry had the
    // same bytes, and it->second is that entry.
    auto [it, inserted] = first_with.try_emplace(*bytes, &entry);
    if (inserted) continue;
    SCOPED_TRACE(std::string(entry.key) + " has the same bytes as " + std::string(it->second->key));
    // Pointer equality, not just equal bytes: entries with the same content must point at one
    // stored copy.
    EXPECT_EQ(entry.compressed, it->second->compressed);
    EXPECT_EQ(entry.compressed_size, it->second->compressed_size);
  }
}

TEST(MediaTypes, StandardTypeForEachExtension) {
  struct Case {
    const char* path;
    const char* type;
    bool text;  // read by the web view as text, so it must be declared UTF-8
  };
  const Case cases[] = {
      {"/index.html", "text/html", true},
      {"/tools/timer.html", "text/html", true},
      {"/js/bridge.js", "text/javascript", true},
      {"/style.css", "text/css", true},
      {"/fonts/LICENSE-Pretendard.txt", "text/plain", true},
      {"/data/kaac.json", "application/json", false},
      {"/icons/board.svg", "image/svg+xml", false},
      {"/tools/marble-race/ball.png", "image/png", false},
      {"/photo.jpg", "image/jpeg", false},
      {"/photo.jpeg", "image/jpeg", false},
      {"/spin.gif", "image/gif", false},
      {"/picture.webp", "image/webp", false},
      {"/fonts/PretendardVariable.woff2", "font/woff2", false},
      {"/tools/marble-race/physics.wasm", "application/wasm", false},
      {"/manifest.webmanifest", "application/manifest+json", false},
      {"/PHOTO.PNG", "image/png", false},
      {"/Index.HTML", "text/html", true},
      {"/notes.json.txt", "text/plain", true},
  };
  // The cases include upper-case extensions and "/notes.json.txt", which expect the last extension
  // to decide, regardless of case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string_view type = media_type_for(c.path);
    EXPECT_EQ(essence(type), c.type);
    // Only text types must carry charset=utf-8; binary and JSON types are checked on their essence
    // alone.
    if (c.text) {
      EXPECT_NE(type.find("charset=utf-8"), std::string_view::npos) << type;
    }
  }
}

TEST(MediaTypes, UnknownExtensionIsNeverRunAsDocumentOrScript) {
  // The cases include "/" and "/README", which have no extension, and "/bridge.js.gz" and
  // "/x.html.bak", where a known extension is not the last one.
  for (const char* path : {"/archive.bin", "/README", "/js.map", "/bridge.js.gz", "/x.html.bak", "/"}) {
    SCOPED_TRACE(path);
    const std::string type = essence(media_type_for(path));
    // Each path must still get a type, but never one the web view would render as a document or
    // style or run as script.
    EXPECT_FALSE(type.empty());
    EXPECT_NE(type, "text/html");
    EXPECT_NE(type, "text/javascript");
    EXPECT_NE(type, "text/css");
    EXPECT_NE(type, "image/svg+xml");
  }
}

TEST(ServeEmbedded, QueryFragmentAndEscapesTakeNoPartInTheLookup) {
  const AssetTable& table = AssetTable::embedded();
  // The expected bodies come from the files on disk, so a served body is checked against its
  // source and not against the table's own read.
  const std::string index = file_bytes(fs::path(UI_ROOT) / "index.html");
  const std::string bridge = file_bytes(fs::path(UI_ROOT) / "js" / "bridge.js");
  struct Case {
    const char* request;
    const std::string* body;
    const char* type;
  };
  // The query, the fragment and a bare "?" are dropped. The escaped forms of "bridge.js" and "js"
  // must decode to the same key.
  const Case cases[] = {
      {"/index.html", &index, "text/html"},
      {"/index.html?bg=%23fff", &index, "text/html"},
      {"/index.html#board", &index, "text/html"},
      {"/index.html?bg=%23fff&frame=%236d4c41#x", &index, "text/html"},
      {"/index.html?", &index, "text/html"},
      {"/js/bridge.js", &bridge, "text/javascript"},
      {"/js/bridge%2Ejs", &bridge, "text/javascript"},
      {"/%6A%73/bridge.js?v=2", &bridge, "text/javascript"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const AssetResponse response = table.serve(c.request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(essence(response.media_type), c.type);
    EXPECT_TRUE(response.body == *c.body);
  }
}

TEST(ServeEmbedded, UnknownPathsAnswerNotFound) {
  const AssetTable& table = AssetTable::embedded();
  // "/js/bridge.js%00" decodes to a trailing NUL and so matches no key. "index.html?/index.html"
  // has no leading slash, and "/x?/index.html" is cut to "/x" before lookup.
  for (const char* request : {"/nope.html", "/index.htm", "/js/", "/js", "/js/bridge.js%00", "/tests/fake-host.js",
                              "/tests/bridge.test.js", "index.html?/index.html", "/x?/index.html"}) {
    SCOPED_TRACE(request);
    const AssetResponse response = table.serve(request);
    EXPECT_EQ(response.status, 404);
    // A 404 body must not be an HTML document, so a missing key cannot pass for a page.
    EXPECT_EQ(response.body.find("<!DOCTYPE html>"), std::string::npos) << "served a document for a missing key";
  }
}

TEST(ServeHandMade, PercentEscapesAreDecodedAfterTheQueryIsCut) {
  HandMadeTable made;
  // These keys hold a space, a percent sign, a question mark and non-ASCII letters, which a
  // request can only reach through escapes.
  made.add("/그림/사진.png", "png bytes");
  made.add("/my notes.txt", "notes");
  made.add("/100%.txt", "percent");
  made.add("/what?.txt", "question");
  const AssetTable table = made.table();
  struct Case {
    const char* request;
    const char* body;
  };
  // Upper- and lower-case hex digits decode alike, and "%25" becomes a literal "%". "%3F" becomes
  // part of the path because the query was cut before decoding.
  const Case cases[] = {
      {"/%EA%B7%B8%EB%A6%BC/%EC%82%AC%EC%A7%84.png", "png bytes"},
      {"/%ea%b7%b8%eb%a6%bc/%ec%82%ac%ec%a7%84.png?size=2", "png bytes"},
      {"/my%20notes.txt", "notes"},
      {"/100%25.txt", "percent"},
      {"/what%3F.txt", "question"},
      {"/what%3F.txt?really=%3F", "question"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const AssetResponse response = table.serve(c.request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.body);
  }
  // The literal ? is cut first, leaving "/what", which is not a key.
  EXPECT_EQ(table.serve("/what?.txt").status, 404) << "a literal ? starts the query";
}

TEST(HandMadeTable, KeysSharingOneStoredCopyEachReadTheFullBytes) {
  // 70000 bytes makes the shared blob large enough that a partial or reused read would show.
  const std::string picture(70000, '\x89');
  HandMadeTable made;
  made.add("/tools/marble-race/a.png", picture, "shared");
  made.add("/tools/marble-race/b.png", picture, "shared");
  made.add("/tools/marble-race/c.png", "other");
  const AssetTable table = made.table();

  // Two passes check that reading one key through the shared copy leaves it intact for the next
  // read.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(table.read("/tools/marble-race/a.png"), picture);
    EXPECT_EQ(table.read("/tools/marble-race/b.png"), picture);
    EXPECT_EQ(table.read("/tools/marble-race/c.png"), "other");
  }
  EXPECT_FALSE(table.read("/tools/marble-race/d.png").has_value());
  // "/tools/marble-race" is a prefix of stored keys but not a key, so a prefix match must not
  // count.
  EXPECT_FALSE(table.read("/tools/marble-race").has_value());
}

TEST(HandMadeTable, DamagedEntryAnswersNothingRatherThanGarbage) {
  const std::string content = "{\"state\":\"" + std::string(5000, 'k') + "다솜판\"}";
  const std::vector<unsigned char> good = brotli(content);
  // Over 8 bytes, so cutting the stream in half still leaves a non-empty but incomplete stream.
  ASSERT_GT(good.size(), 8u);

  HandMadeTable made;
  made.add("/a-good.json", content);
  const std::string garbage_text = "this was never compressed";
  // add_raw keeps a pointer into the bytes it is given, so each damaged stream is first handed to
  // keep() to outlive the table.
  made.add_raw("/garbage.json", made.keep({garbage_text.begin(), garbage_text.end()}), 100);
  made.add_raw("/truncated.json", made.keep({good.begin(), good.begin() + static_cast<long>(good.size() / 2)}),
               content.size());
  // Valid streams whose claimed size is off by one in each direction; the size mismatch alone must
  // make the read fail.
  made.add_raw("/claims-less.json", made.keep(good), content.size() - 1);
  made.add_raw("/claims-more.json", made.keep(good), content.size() + 1);
  made.add_raw("/empty-stream.json", made.keep({}), content.size());
  const AssetTable table = made.table();

  // Checks the valid entry first, so the failures below come from the damage and not from a broken
  // HandMadeTable.
  ASSERT_EQ(table.read("/a-good.json"), content) << "the hand-made table itself is broken";
  for (const char* key :
       {"/garbage.json", "/truncated.json", "/claims-less.json", "/claims-more.json", "/empty-stream.json"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(table.read(key).has_value());
    const AssetResponse response = table.serve(key);
    EXPECT_NE(response.status, 200);
    // The run of 'k' comes only from the valid content, so finding it would mean decompressed
    // bytes leaked into a refused response.
    EXPECT_EQ(response.body.find("kkkk"), std::string::npos);
  }
}

TEST(HandMadeTable, EmptyFileIsServedAsEmptyBody) {
  HandMadeTable made;
  made.add("/empty.txt", "");
  const AssetTable table = made.table();

  // An empty file reads as an engaged empty string, which is distinct from the nullopt of a
  // missing key.
  EXPECT_EQ(table.read("/empty.txt"), std::string());
  const AssetResponse response = table.serve("/empty.txt");
  EXPECT_EQ(response.status, 200);
  EXPECT_TRUE(response.body.empty());
}

}  // namespace
