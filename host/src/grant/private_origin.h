#pragma once

#include <string>
#include <string_view>

namespace dasompan::grant {

// The board's documents are served under this origin from the asset table,
// never from the file system or the network.
inline constexpr std::string_view kPrivateScheme = "dasompan";
inline constexpr std::string_view kPrivateHost = "board";
inline constexpr std::string_view kPrivateOrigin = "dasompan://board";

// True for an address whose origin is exactly the private one.
bool is_private_origin(std::string_view uri);

// The address of an asset key ("/index.html" -> "dasompan://board/index.html").
std::string private_address(std::string_view key);

}  // namespace dasompan::grant
