#ifndef QEL_TEXT_HOST_STRING_BUILD_H_
#define QEL_TEXT_HOST_STRING_BUILD_H_

// Text the plug-in holds, made into a new host string tagged with the right
// encoding on every host version. Each answers a new reference the caller
// owns, or null when no string was built.

#include <cstdint>

#include "abi/handles.h"
#include "abi/text_encoding.h"

namespace qel {

// A zero-terminated byte string; null or empty gives null.
[[nodiscard]] HostString CString2RB(const char* text, TextEncoding encoding) noexcept;

// `length` bytes of `data` in `encoding`: 1 to 0x7FFFFFFF bytes. Single-byte
// encodings holding pure ASCII are tagged ASCII; UTF-16 and UTF-32 come back as
// UTF-8. The one place that catches C++ exceptions, turning them into host exceptions.
[[nodiscard]] HostString REALBuildUnicodeString(const void* data, int64_t length,
                                                TextEncoding encoding) noexcept;

// UTF-8 text for the "Message" of a failure being raised; null or empty gives null. A build that
// fails here gives null and raises nothing: a failure never raises again.
[[nodiscard]] HostString ExceptionMessageString(const char* text) noexcept;

// UTF-16 units in native order, `length` bytes, at most 0x7FFFFFFF; the result is UTF-8.
// No guard of its own: reached through REALBuildUnicodeString.
[[nodiscard]] HostString REALBuildUnicodeStringUTF16(const void* data, uint32_t length);

// A zero-terminated UTF-16 string; null or empty gives null.
[[nodiscard]] HostString UTF16ZToHostString(const uint16_t* text) noexcept;

}  // namespace qel

#endif  // QEL_TEXT_HOST_STRING_BUILD_H_
