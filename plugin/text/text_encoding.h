#ifndef QEL_TEXT_TEXT_ENCODING_H_
#define QEL_TEXT_TEXT_ENCODING_H_

#include <cstdint>

namespace qel {

// A text encoding as the host numbers them.
using TextEncoding = uint32_t;

constexpr TextEncoding kREALTextEncodingMacRoman = 0x0000;
constexpr TextEncoding kREALTextEncodingUTF16 = 0x0100;
constexpr TextEncoding kREALTextEncodingISOLatin1 = 0x0201;
constexpr TextEncoding kREALTextEncodingWindowsLatin1 = 0x0500;
constexpr TextEncoding kREALTextEncodingASCII = 0x0600;
constexpr TextEncoding kREALTextEncodingUTF8 = 0x08000100;
constexpr TextEncoding kREALTextEncodingUTF32 = 0x0C000100;
constexpr TextEncoding kREALTextEncodingUnknown = 0xFFFF;

// No number the host gives an encoding: a string's encoding when the host cannot tell it.
// Unlike 0 (MacRoman) or kREALTextEncodingUnknown, it leaves reading the bytes to the host.
constexpr TextEncoding kEncodingNotGiven = 0xFFFFFFFF;

// UTF-32 and the further Unicode encodings the host numbers like it.
constexpr bool IsUnicodeFamily(TextEncoding encoding) noexcept {
  return encoding >= 0x0C000100 && encoding <= 0x1C000100 && (encoding & 0x3FFFFFF) == 0x100;
}

}  // namespace qel

#endif  // QEL_TEXT_TEXT_ENCODING_H_
