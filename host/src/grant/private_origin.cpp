/*
 * Tells whether an address has exactly the private origin, and turns asset keys into addresses
 * under that origin.
 */
#include "grant/private_origin.h"

namespace dasompan::grant {

bool is_private_origin(std::string_view uri) {
  if (!uri.starts_with(kPrivateOrigin)) return false;
  const std::string_view rest = uri.substr(kPrivateOrigin.size());
  // "dasompan://board.example/" or "dasompan://board:80/" are other origins.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string private_address(std::string_view key) {
  std::string address(kPrivateOrigin);
  if (!key.starts_with('/')) address += '/';
  address += key;
  return address;
}

}  // namespace dasompan::grant
