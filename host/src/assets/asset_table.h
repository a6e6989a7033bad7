#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dasompan::assets {

// One entry of the table the build writes: the path from the root of `ui/`
// (beginning with "/") and the file's bytes compressed with Brotli. Entries
// with identical contents point at the same stored bytes.
struct StoredAsset {
  std::string_view key;
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t original_size;
};

struct AssetResponse {
  int status = 404;
  std::string media_type;
  std::string body;
};

// The standard media type for a file name's extension.
std::string_view media_type_for(std::string_view path);

class AssetTable {
 public:
  explicit AssetTable(std::span<const StoredAsset> entries);

  // The table compiled into this executable.
  static const AssetTable& embedded();

  // The original bytes of `key`, or nothing for an unknown key.
  std::optional<std::string> read(std::string_view key) const;

  // Answers a request path of the private origin. The query string and
  // fragment take no part in the lookup; %XX escapes are decoded first.
  AssetResponse serve(std::string_view request_path) const;

  std::vector<std::string_view> keys() const;

 private:
  const StoredAsset* find(std::string_view key) const;

  std::span<const StoredAsset> entries_;  // sorted by key
};

}  // namespace dasompan::assets
