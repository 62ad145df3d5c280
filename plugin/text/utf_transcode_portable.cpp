#include <cstring>

#include "text/utf_transcode_kernels.h"

namespace qel {
namespace {

// UTF-8 to UTF-16: eight ASCII bytes at a time, tested as one word; else the
// steps through those eight.
bool PortableUtf8ToUtf16(Utf8Cursor& cursor) noexcept {
  const uint8_t* const source = cursor.source;
  const uint32_t length = cursor.length;
  uint32_t position = cursor.position;
  uint16_t* out = cursor.out;
  while (position < length) {
    uint32_t stop = length;
    if (length - position >= 8) {
      uint64_t word = 0;
      std::memcpy(&word, source + position, sizeof word);
      if ((word & 0x8080808080808080) == 0) {
        for (uint32_t i = 0; i < 8; ++i) out[i] = source[position + i];
        position += 8;
        out += 8;
        continue;
      }
      stop = position + 8;
    }
    if (!Utf8StepsUntil(stop, cursor, position, out)) return false;
  }
  cursor.position = position;
  cursor.out = out;
  return true;
}

// UTF-32 to UTF-16, one value at a time.
uint16_t* PortableUtf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept {
  for (uint64_t i = 0; i < count; ++i) out = PutUtf16(source[i], out);
  return out;
}

// Bytes to units, one at a time.
void PortableWidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
  for (uint64_t i = 0; i < count; ++i) units[i] = bytes[i];
}

}  // namespace

const TranscodeKernelTable kPortableKernels = {
    CursorUtf8Kernel<PortableUtf8ToUtf16>,
    PortableUtf32ToUtf16,
    PortableWidenAscii,
};

}  // namespace qel
