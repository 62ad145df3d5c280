#ifndef QEL_TESTS_SUPPORT_TEXT_BYTES_H_
#define QEL_TESTS_SUPPORT_TEXT_BYTES_H_

// Text as the bytes a host string stores, and UTF-16 units as text: UTF-16 and UTF-32 are
// little-endian, as the host keeps them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::testing {

std::string Utf16Bytes(const std::u16string& text);
std::string Utf32Bytes(const std::u32string& text);

// The whole units of UTF-16 bytes; a last odd byte is no unit.
std::vector<uint16_t> Utf16Units(const std::string& bytes);

// The `count` units at `units`, or those before the first zero unit.
std::u16string Utf16Text(const uint16_t* units, size_t count);
std::u16string Utf16Text(const uint16_t* units);

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_TEXT_BYTES_H_
