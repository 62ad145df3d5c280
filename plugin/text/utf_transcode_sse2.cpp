// The SSE2 kernel, for every x86-64 processor and the 32-bit ones with SSE2:
// ASCII 16 bytes at a time, and blocks of eight two-byte or four four-byte
// sequences; UTF-32 eight BMP values or four supplementary values at a time.

#include <emmintrin.h>

#include <cstdint>

#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_sse2_blocks.h"
#include "text/utf_transcode_sse2_target.h"

QEL_SSE2_BEGIN

namespace qel {
namespace sse2 {
namespace {

// Converts 16 bytes that are eight two-byte sequences; false, writing nothing, otherwise.
bool TwoByteBlock(__m128i bytes, uint16_t* out) noexcept {
  // Each 16-bit lane holds a lead byte (low half) and what must be its continuation.
  const __m128i shape = _mm_and_si128(bytes, Words(0xC0E0));
  const __m128i lead_payload = _mm_and_si128(bytes, Words(0x001F));
  // Payloads 0 and 1 are the leads C0 and C1, which start only overlong forms.
  const __m128i legal =
      _mm_and_si128(_mm_cmpeq_epi16(shape, Words(0x80C0)), _mm_cmpgt_epi16(lead_payload, Words(1)));
  if (Mask(legal) != 0xFFFF) return false;
  const __m128i trail_payload = _mm_and_si128(_mm_srli_epi16(bytes, 8), Words(0x003F));
  Store8Units(out, _mm_or_si128(_mm_slli_epi16(lead_payload, 6), trail_payload));
  return true;
}

// UTF-8 to UTF-16: whole ASCII blocks, whole two- and four-byte blocks, the steps
// through any other block, then the tail.
bool Utf8ToUtf16(Utf8Cursor& cursor) noexcept {
  const uint8_t* const source = cursor.source;
  const uint32_t length = cursor.length;
  uint32_t position = cursor.position;
  uint16_t* out = cursor.out;
  while (length - position >= 16) {
    const __m128i bytes = Load16(source + position);
    const uint32_t high_bits = Mask(bytes);
    const uint8_t lead = source[position];
    if (high_bits == 0) {
      Widen16(bytes, out);
      position += 16;
      out += 16;
    } else if ((lead >= 0xC2 && lead <= 0xDF && TwoByteBlock(bytes, out)) ||
               (lead >= 0xF0 && FourByteBlock(bytes, out))) {
      position += 16;
      out += 8;
    } else {
      // The ASCII bytes before the first other one, then steps through the block.
      const auto ascii = static_cast<uint32_t>(__builtin_ctz(high_bits));
      for (uint32_t i = 0; i < ascii; ++i) out[i] = source[position + i];
      const uint32_t stop = position + 16;
      position += ascii;
      out += ascii;
      if (!Utf8StepsUntil(stop, cursor, position, out)) return false;
    }
  }
  cursor.position = position;
  cursor.out = out;
  return Utf8Tail(cursor);
}

}  // namespace

// UTF-32 to UTF-16, eight or four values at a time where they allow it, else one by one.
uint16_t* Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept {
  const __m128i zero = _mm_setzero_si128();
  // The units of `values` and `more` if all are below U+10000: biased into the
  // signed range, such values survive the saturating pack.
  const auto pack = [](__m128i values, __m128i more) {
    const __m128i bias = Dwords(0x8000);
    return _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(values, bias), _mm_sub_epi32(more, bias)),
                         Words(0x8000));
  };
  // Zero if every value is below U+10000 and its unit no surrogate.
  const auto refused = [](__m128i values, __m128i more, __m128i units) {
    return _mm_or_si128(_mm_srli_epi32(_mm_or_si128(values, more), 16),
                        _mm_cmpeq_epi16(_mm_and_si128(units, Words(0xF800)), Words(0xD800)));
  };
  uint64_t i = 0;
  while (count - i >= 4) {
    const __m128i values = Load16(source + i);
    if (source[i] < kFirstSupplementary) {
      if (count - i >= 8) {
        const __m128i more = Load16(source + i + 4);
        const __m128i units = pack(values, more);
        if (Mask(_mm_cmpeq_epi8(refused(values, more, units), zero)) == 0xFFFF) {
          Store8Units(out, units);
          i += 8;
          out += 8;
          continue;
        }
      }
      const __m128i units = pack(values, values);
      if (Mask(_mm_cmpeq_epi8(refused(values, values, units), zero)) == 0xFFFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), units);
        i += 4;
        out += 4;
        continue;
      }
    } else {
      // From U+10000 to U+10FFFF: a surrogate pair each.
      const __m128i offset = _mm_sub_epi32(values, Dwords(kFirstSupplementary));
      if (Mask(_mm_cmpeq_epi32(_mm_and_si128(offset, Dwords(0xFFF00000)), zero)) == 0xFFFF) {
        const __m128i high = _mm_add_epi32(_mm_srli_epi32(offset, 10), Dwords(kFirstSurrogate));
        const __m128i low =
            _mm_add_epi32(_mm_and_si128(offset, Dwords(0x3FF)), Dwords(kLowSurrogateBase));
        Store8Units(out, _mm_or_si128(high, _mm_slli_epi32(low, 16)));
        i += 4;
        out += 8;
        continue;
      }
    }
    for (uint64_t end = i + 4; i < end; ++i) out = PutUtf16(source[i], out);
  }
  for (; i < count; ++i) out = PutUtf16(source[i], out);
  return out;
}

// Bytes to units, 16 at a time, then one at a time.
void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
  uint64_t i = 0;
  for (; count - i >= 16; i += 16) Widen16(Load16(bytes + i), units + i);
  for (; i < count; ++i) units[i] = bytes[i];
}

}  // namespace sse2

const TranscodeKernelTable kSse2Kernels = {
    CursorUtf8Kernel<sse2::Utf8ToUtf16>,
    sse2::Utf32ToUtf16,
    sse2::WidenAscii,
};

}  // namespace qel

QEL_SSE2_END
