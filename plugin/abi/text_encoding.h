/*
 * Numbers the encodings in which strings are built, converted and read through the host's
 * services.
 */
#ifndef QEL_ABI_TEXT_ENCODING_H_
#define QEL_ABI_TEXT_ENCODING_H_

#include <cstdint>

namespace qel {

// A text encoding as the host numbers them.
using TextEncoding = uint32_t;

// Zero is a real encoding, so a zeroed value reads as MacRoman, not as unknown.
constexpr TextEncoding kREALTextEncodingMacRoman = 0x0000;
constexpr TextEncoding kREALTextEncodingUTF16 = 0x0100;
constexpr TextEncoding kREALTextEncodingISOLatin1 = 0x0201;
constexpr TextEncoding kREALTextEncodingWindowsLatin1 = 0x0500;
constexpr TextEncoding kREALTextEncodingASCII = 0x0600;
// Shares its low 16 bits, 0x0100, with UTF-16 and UTF-32, so codes must be compared whole.
constexpr TextEncoding kREALTextEncodingUTF8 = 0x08000100;
constexpr TextEncoding kREALTextEncodingUTF32 = 0x0C000100;
constexpr TextEncoding kREALTextEncodingUnknown = 0xFFFF;

}  // namespace qel

#endif  // QEL_ABI_TEXT_ENCODING_H_
