/*
 * Converts between text and its low-byte-first bytes or its units, so that tests can state inputs
 * and expected values as plain literals.
 */
#include "support/text_bytes.h"

namespace qel::testing {
namespace {

// Each value as `width` bytes, lowest first.
template <typename Text>
std::string LittleEndian(const Text& text, int width) {
  std::string bytes;
  for (const auto c : text) {
    for (int i = 0; i < width; ++i) bytes += static_cast<char>((c >> (8 * i)) & 0xFF);
  }
  return bytes;
}

}  // namespace

std::string Utf16Bytes(const std::u16string& text) { return LittleEndian(text, 2); }

std::string Utf32Bytes(const std::u32string& text) { return LittleEndian(text, 4); }

std::vector<uint16_t> Utf16Units(const std::string& bytes) {
  std::vector<uint16_t> units;
  // Written as i + 1, the bound holds for empty input too, where size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Going through uint8_t keeps a byte such as 0xE9 from being sign-extended; the pair E9 00
    // gives 0x00E9.
    units.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                                          static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return units;
}

std::u16string Utf16Text(const uint16_t* units, size_t count) {
  return std::u16string(reinterpret_cast<const char16_t*>(units), count);
}

std::u16string Utf16Text(const uint16_t* units) {
  return std::u16string(reinterpret_cast<const char16_t*>(units));
}

}  // namespace qel::testing
