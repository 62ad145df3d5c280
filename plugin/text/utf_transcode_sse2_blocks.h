#ifndef QEL_TEXT_UTF_TRANSCODE_SSE2_BLOCKS_H_
#define QEL_TEXT_UTF_TRANSCODE_SSE2_BLOCKS_H_

// SSE2 pieces shared by the SSE2, SSSE3 and AVX2 kernels. They ask for no more
// than SSE2, so every copy the compiler keeps runs wherever the SSE2 kernel does;
// the other kernels inline them into their own code.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "text/utf_transcode_sse2_target.h"
#include "text/utf_transcode_step.h"

QEL_SSE2_BEGIN

namespace qel::sse2 {

inline __m128i Load16(const void* at) noexcept {
  return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

inline void Store8Units(uint16_t* out, __m128i units) noexcept {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
}

inline __m128i Bytes(uint8_t byte) noexcept { return _mm_set1_epi8(static_cast<char>(byte)); }

inline __m128i Words(uint16_t word) noexcept { return _mm_set1_epi16(static_cast<int16_t>(word)); }

inline __m128i Dwords(uint32_t dword) noexcept {
  return _mm_set1_epi32(static_cast<int32_t>(dword));
}

inline uint32_t Mask(__m128i lanes) noexcept {
  return static_cast<uint32_t>(_mm_movemask_epi8(lanes));
}

// Per byte: 0xFF where `bytes` is at least `floor`, unsigned.
inline __m128i AtLeast(__m128i bytes, uint8_t floor) noexcept {
  return _mm_cmpeq_epi8(_mm_max_epu8(bytes, Bytes(floor)), bytes);
}

// Per byte: 0xFF where `bytes` is at most `ceiling`, unsigned.
inline __m128i AtMost(__m128i bytes, uint8_t ceiling) noexcept {
  return _mm_cmpeq_epi8(_mm_min_epu8(bytes, Bytes(ceiling)), bytes);
}

inline __m128i Equal(__m128i bytes, uint8_t byte) noexcept {
  return _mm_cmpeq_epi8(bytes, Bytes(byte));
}

// Zero-extends 16 bytes into 16 units at `out`.
inline void Widen16(__m128i bytes, uint16_t* out) noexcept {
  const __m128i zero = _mm_setzero_si128();
  Store8Units(out, _mm_unpacklo_epi8(bytes, zero));
  Store8Units(out + 8, _mm_unpackhi_epi8(bytes, zero));
}

// Writes exactly the first `count` units of `units`, count at most 8.
inline void StoreFirstUnits(uint16_t* out, __m128i units, uint32_t count) noexcept {
  if (count == 8) {
    Store8Units(out, units);
    return;
  }
  if ((count & 4) != 0) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), units);
    units = _mm_srli_si128(units, 8);
    out += 4;
  }
  if ((count & 2) != 0) {
    const auto pair = static_cast<uint32_t>(_mm_cvtsi128_si32(units));
    std::memcpy(out, &pair, sizeof pair);
    units = _mm_srli_si128(units, 4);
    out += 2;
  }
  if ((count & 1) != 0) *out = static_cast<uint16_t>(_mm_cvtsi128_si32(units));
}

// Widens whole 16-byte blocks of ASCII, two at a time while it can, up to the first block
// that holds another byte or the last whole block.
[[gnu::always_inline]] inline void WidenAsciiBlocks(const uint8_t* source, uint32_t length,
                                                    uint32_t& position, uint16_t*& out) noexcept {
  for (; length - position >= 32; position += 32, out += 32) {
    const __m128i bytes = Load16(source + position);
    const __m128i more = Load16(source + position + 16);
    if (Mask(_mm_or_si128(bytes, more)) != 0) break;
    Widen16(bytes, out);
    Widen16(more, out + 16);
  }
  for (; length - position >= 16; position += 16, out += 16) {
    const __m128i bytes = Load16(source + position);
    if (Mask(bytes) != 0) break;
    Widen16(bytes, out);
  }
}

// Converts 16 bytes that are four four-byte sequences; false, writing nothing, otherwise.
inline bool FourByteBlock(__m128i bytes, uint16_t* out) noexcept {
  // Each 32-bit lane holds a lead byte F0 to F7 (lowest) and three continuations.
  const __m128i shape =
      _mm_cmpeq_epi32(_mm_and_si128(bytes, Dwords(0xC0C0C0F8)), Dwords(0x808080F0));
  const __m128i value =
      _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(bytes, Dwords(0x07)), 18),
                                _mm_slli_epi32(_mm_and_si128(bytes, Dwords(0x3F00)), 4)),
                   _mm_or_si128(_mm_and_si128(_mm_srli_epi32(bytes, 10), Dwords(0x0FC0)),
                                _mm_and_si128(_mm_srli_epi32(bytes, 24), Dwords(0x3F))));
  const __m128i offset = _mm_sub_epi32(value, Dwords(kFirstSupplementary));
  // Overlong forms wrap below zero and values past U+10FFFF reach 2^20 here.
  const __m128i in_range =
      _mm_cmpeq_epi32(_mm_and_si128(offset, Dwords(0xFFF00000)), _mm_setzero_si128());
  if (Mask(_mm_and_si128(shape, in_range)) != 0xFFFF) return false;
  const __m128i high = _mm_add_epi32(_mm_srli_epi32(offset, 10), Dwords(kFirstSurrogate));
  const __m128i low =
      _mm_add_epi32(_mm_and_si128(offset, Dwords(0x3FF)), Dwords(kLowSurrogateBase));
  Store8Units(out, _mm_or_si128(high, _mm_slli_epi32(low, 16)));
  return true;
}

// UTF-8 to UTF-16 for the last bytes, fewer than 16: eight ASCII at once, else the steps.
inline bool Utf8Tail(Utf8Cursor& cursor) noexcept {
  const uint8_t* const source = cursor.source;
  const uint32_t length = cursor.length;
  uint32_t position = cursor.position;
  uint16_t* out = cursor.out;
  if (length - position >= 8) {
    const __m128i bytes =
        _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(source + position)));
    if (Mask(bytes) == 0) {
      Store8Units(out, _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
      position += 8;
      out += 8;
    }
  }
  while (position < length) {
    if (!Utf8Step(source, length, position, out)) break;
  }
  cursor.position = position;
  cursor.out = out;
  return position == length;
}

// The SSE2 kernel's UTF-32 conversion and widening, which the SSSE3 table shares.
uint16_t* Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept;
void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept;

}  // namespace qel::sse2

QEL_SSE2_END

#endif  // QEL_TEXT_UTF_TRANSCODE_SSE2_BLOCKS_H_
