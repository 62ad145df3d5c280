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

// IsLegalUtf8, inline for the steps of every kernel.
inline bool Utf8SequenceIsLegal(const uint8_t* sequence, uint32_t length) noexcept {
  if (length == 0 || length > 4) return false;
  const uint8_t lead = sequence[0];
  // 0xC0 and 0xC1 could only start overlong two-byte forms.
  if ((lead >= 0x80 && lead <= 0xC1) || lead > 0xF4) return false;
  for (uint32_t i = 1; i < length; ++i) {
    if ((sequence[i] & 0xC0) != 0x80) return false;
  }
  if (length == 1) return true;
  const uint8_t second = sequence[1];
  switch (lead) {
    case 0xE0:
      return second >= 0xA0;  // overlong three-byte form
    case 0xED:
      return second <= 0x9F;  // encoded surrogate
    case 0xF0:
      return second >= 0x90;  // overlong four-byte form
    case 0xF4:
      return second <= 0x8F;  // above U+10FFFF
    default:
      return true;
  }
}

// Converts the one sequence at `position` of the `length` bytes at `source`
// to units at `out`, and moves both past it. Returns false, moving nothing,
// if the sequence is ill-formed or cut short by the end.
inline bool Utf8Step(const uint8_t* source, uint32_t length, uint32_t& position,
                     uint16_t*& out) noexcept {
  const uint8_t* sequence = source + position;
  const uint8_t lead = sequence[0];
  if (lead < 0x80) {
    *out++ = lead;
    ++position;
    return true;
  }
  const uint32_t trail = Utf8TrailCount[lead];
  // Compared as a remainder so that a length near 2^32 cannot wrap.
  if (trail >= length - position || !Utf8SequenceIsLegal(sequence, trail + 1)) return false;
  uint32_t value = 0;
  for (uint32_t i = 0; i <= trail; ++i) value = (value << 6) + sequence[i];
  value -= Utf8DecodeOffsets[trail];
  position += trail + 1;
  if (value != kByteOrderMark && value != kSwappedByteOrderMark) out = PutUtf16(value, out);
  return true;
}

// Where a UTF-8 conversion stands: the next byte to read and the next unit to write.
struct Utf8Cursor {
  const uint8_t* source;
  uint32_t length;
  uint32_t position;
  uint16_t* out;
};

// Steps from `position` up to `stop`; at a sequence that does not convert, records where
// the conversion stands in `cursor` and returns false.
inline bool Utf8StepsUntil(uint32_t stop, Utf8Cursor& cursor, uint32_t& position,
                           uint16_t*& out) noexcept {
  while (position < stop) {
    if (!Utf8Step(cursor.source, cursor.length, position, out)) {
      cursor.position = position;
      cursor.out = out;
      return false;
    }
  }
  return true;
}

}  // namespace qel

#endif  // QEL_TEXT_UTF_TRANSCODE_STEP_H_
