/*
 * Serves the UI files embedded in the executable, which are stored Brotli-compressed, by request
 * path. serve() drops the query and fragment, percent-decodes the path and maps "" or "/" to
 * "/index.html". read() then finds the entry by binary search over the key-sorted span and
 * decompresses it into a buffer of the recorded original size. The media type comes from the key's
 * extension. embedded() builds one shared table over the build-written array on first use.
 */
#include "assets/asset_table.h"

#include "assets/embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

namespace dasompan::assets {
namespace {

struct MediaType {
  std::string_view extension;
  std::string_view type;
};

// Suffixes are compared without regard to case and the first match wins, so "/LOGO.PNG" gets
// "image/png".
constexpr std::array<MediaType, 16> kMediaTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
    {".wasm", "application/wasm"},
    {".webmanifest", "application/manifest+json"},
    {".txt", "text/plain; charset=utf-8"},
}};

// Folds ASCII letters only; other bytes, including UTF-8, pass through unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return lower(a) == lower(b); });
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after it: "%41" becomes "A", while "%zz" or a trailing "%4"
    // is copied literally.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::string_view media_type_for(std::string_view path) {
  for (const MediaType& entry : kMediaTypes) {
    if (ends_with_ignoring_case(path, entry.extension)) return entry.type;
  }
  return "application/octet-stream";
}

AssetTable::AssetTable(std::span<const StoredAsset> entries) : entries_(entries) {}

const AssetTable& AssetTable::embedded() {
  static const AssetTable table(std::span<const StoredAsset>(kEmbeddedAssets, kEmbeddedAssetCount));
  return table;
}

const StoredAsset* AssetTable::find(std::string_view key) const {
  // lower_bound relies on entries_ being sorted by key; with duplicate keys the first one is
  // found.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const StoredAsset& entry, std::string_view k) { return entry.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::string> AssetTable::read(std::string_view key) const {
  const StoredAsset* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  // The buffer is exactly original_size bytes, so the decoder can't write past it.
  std::string bytes(entry->original_size, '\0');
  std::size_t decoded_size = bytes.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(entry->compressed_size, entry->compressed, &decoded_size,
                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  // A decoder error or a size mismatch reads as an unknown key, which serve() answers with 404.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry->original_size) return std::nullopt;
  return bytes;
}

AssetResponse AssetTable::serve(std::string_view request_path) const {
  const std::size_t cut = request_path.find_first_of("?#");
  std::string key = percent_decode(request_path.substr(0, cut));
  if (key.empty() || key == "/") key = "/index.html";

  std::optional<std::string> bytes = read(key);
  // The 404 body echoes the decoded key, e.g. "Not found: /missing.js".
  if (!bytes) return {404, "text/plain; charset=utf-8", "Not found: " + key};
  return {200, std::string(media_type_for(key)), std::move(*bytes)};
}

std::vector<std::string_view> AssetTable::keys() const {
  std::vector<std::string_view> out;
  out.reserve(entries_.size());
  // Keys come back in table order, which is sorted.
  for (const StoredAsset& entry : entries_) out.push_back(entry.key);
  return out;
}

}  // namespace dasompan::assets
