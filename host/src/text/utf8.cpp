/*
 * Validates and repairs strict UTF-8 with one shared decoder that gives the length of the valid
 * sequence at a position, or 0. Validation fails at the first 0; repair writes U+FFFD for one byte
 * there and resumes at the next byte.
 */
#include "text/utf8.h"

#include <cstddef>
#include <cstdint>

namespace dasompan::text {
namespace {

// Length of the valid sequence starting at `pos`, or 0 when it is not valid.
std::size_t valid_sequence_length(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) return 1;

  std::size_t length = 0;
  std::uint8_t second_min = 0x80, second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead == 0xE0) {
    // E0 with a second byte below A0 would be an overlong three-byte form.
    length = 3, second_min = 0xA0;
  } else if (lead == 0xED) {
    length = 3, second_max = 0x9F;  // keeps out UTF-16 surrogates
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    length = 3;
  } else if (lead == 0xF0) {
    length = 4, second_min = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    length = 4;
  } else if (lead == 0xF4) {
    length = 4, second_max = 0x8F;  // nothing above U+10FFFF
  } else {
    // Refuses C0 and C1 (overlong two-byte forms), F5 and above, and lone continuation bytes 80 to
    // BF.
    return 0;
  }
  if (pos + length > s.size()) return 0;
  if (byte(pos + 1) < second_min || byte(pos + 1) > second_max) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = valid_sequence_length(bytes, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string repair_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = valid_sequence_length(bytes, pos);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped: for E2 82 'A', E2 is checked as three bytes and fails on 'A',
      // then 82 fails as a lead, giving two U+FFFD and then 'A'.
      ++pos;
    } else {
      out.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

}  // namespace dasompan::text
