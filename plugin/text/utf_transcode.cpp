#include "text/utf_transcode.h"

#include "diagnostics/debug_log.h"

namespace qel {

// clang-format off
const uint8_t Utf8TrailCount[256] = {  // 16 entries a row
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x50
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x70
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xA0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xB0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xC0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xD0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 0xE0
    3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,  // 0xF0
};
// clang-format on

const uint32_t Utf8DecodeOffsets[6] = {
    0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080,
};

namespace {

constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLowSurrogateBase = 0xDC00;
constexpr uint32_t kSurrogateCount = 0x800;
constexpr uint32_t kFirstSupplementary = 0x10000;
constexpr uint32_t kLastScalarValue = 0x10FFFF;
constexpr uint16_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kByteOrderMark = 0xFEFF;
constexpr uint32_t kSwappedByteOrderMark = 0xFFFE;

bool IsContinuation(uint8_t byte) noexcept { return (byte & 0xC0) == 0x80; }

// Writes one code value at `out` and returns the position after it.
uint16_t* PutUtf16(uint32_t value, uint16_t* out) noexcept {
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

}  // namespace

bool IsLegalUtf8(const uint8_t* sequence, uint32_t length) noexcept {
  if (length == 0 || length > 4) return false;
  const uint8_t lead = sequence[0];
  // 0xC0 and 0xC1 could only start overlong two-byte forms.
  if ((lead >= 0x80 && lead <= 0xC1) || lead > 0xF4) return false;
  for (uint32_t i = 1; i < length; ++i) {
    if (!IsContinuation(sequence[i])) return false;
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

uint64_t Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* target) noexcept {
  uint16_t* out = target;
  for (uint64_t i = 0; i < count; ++i) out = PutUtf16(source[i], out);
  *out = 0;
  return static_cast<uint64_t>(out - target);
}

uint32_t Utf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept {
  if (length == 0) {
    if (target != nullptr) *target = 0;
    return 0;
  }
  uint16_t* out = target;
  uint32_t position = 0;
  while (position < length) {
    const uint8_t lead = source[position];
    if (lead < 0x80) {
      *out++ = lead;
      ++position;
      continue;
    }
    const uint32_t trail = Utf8TrailCount[lead];
    // Compared as a remainder so that a length near 2^32 cannot wrap.
    if (trail >= length - position || !IsLegalUtf8(source + position, trail + 1)) {
      if (IsDebugging()) LogMessageCount("Illegal UTF-8 sequence!", position);
      break;
    }
    uint32_t value = 0;
    for (uint32_t i = 0; i <= trail; ++i) value = (value << 6) + source[position + i];
    value -= Utf8DecodeOffsets[trail];
    position += trail + 1;
    if (value != kByteOrderMark && value != kSwappedByteOrderMark) out = PutUtf16(value, out);
  }
  *out = 0;
  return static_cast<uint32_t>(out - target);
}

}  // namespace qel
