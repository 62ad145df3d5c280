#ifndef QEL_TEXT_UTF_TRANSCODE_STEP_H_
#define QEL_TEXT_UTF_TRANSCODE_STEP_H_

// The one-value and one-sequence steps every transcoder kernel falls back on,
// so that a kernel's answers are those of the steps by construction.

#include <cstdint>

#include "text/utf_transcode.h"

namespace qel {

constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLowSurrogateBase = 0xDC00;
constexpr uint32_t kSurrogateCount = 0x800;
constexpr uint32_t kFirstSupplementary = 0x10000;
constexpr uint32_t kLastScalarValue = 0x10FFFF;
constexpr uint16_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kByteOrderMark = 0xFEFF;
constexpr uint32_t kSwappedByteOrderMark = 0xFFFE;

// Writes one code value at `out` and returns the position after it.
inline uint16_t* PutUtf16(uint32_t value, uint16_t* out) noexcept {
  if (value < kFirstSupplementary) {
    if (value - kFirstSurrogate >= kSurrogateCount) *out++ = static_cast<uint16_t>(value);
    return out;
  }
  if (value > kLastScalarValue) {
    *out = kReplacementCharacter;
    return out + 1;
  }
  const uint32_t offset = value - kFirstSupplementary;
  out[0] = static_cast<uint16_t>(kFirstSurrogate + (offset >> 10));
  out[1] = static_cast<uint16_t>(kLowSurrogateBase + (offset & 0x3FF));
  return out + 2;
}

// Where a UTF-8 conversion stands: the next byte to read and the next unit to write.
struct Utf8Cursor {
  const uint8_t* source;
  uint32_t length;
  uint32_t position;
  uint16_t* out;
};

// Converts the one sequence at the cursor and moves past it. Returns false,
// moving nothing, if the sequence is ill-formed or cut short by the end.
inline bool Utf8Step(Utf8Cursor& cursor) noexcept {
  const uint8_t* sequence = cursor.source + cursor.position;
  const uint8_t lead = sequence[0];
  if (lead < 0x80) {
    *cursor.out++ = lead;
    ++cursor.position;
    return true;
  }
  const uint32_t trail = Utf8TrailCount[lead];
  // Compared as a remainder so that a length near 2^32 cannot wrap.
  if (trail >= cursor.length - cursor.position || !IsLegalUtf8(sequence, trail + 1)) return false;
  uint32_t value = 0;
  for (uint32_t i = 0; i <= trail; ++i) value = (value << 6) + sequence[i];
  value -= Utf8DecodeOffsets[trail];
  cursor.position += trail + 1;
  if (value != kByteOrderMark && value != kSwappedByteOrderMark) {
    cursor.out = PutUtf16(value, cursor.out);
  }
  return true;
}

}  // namespace qel

#endif  // QEL_TEXT_UTF_TRANSCODE_STEP_H_
