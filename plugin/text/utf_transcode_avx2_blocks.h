#ifndef QEL_TEXT_UTF_TRANSCODE_AVX2_BLOCKS_H_
#define QEL_TEXT_UTF_TRANSCODE_AVX2_BLOCKS_H_

// AVX2 pieces shared by the AVX2 kernel's files: loads, stores and masks of 256-bit registers,
// ASCII widened and units copied in overlapping pieces, and a short text loaded zero-padded.
// Each carries the target attribute itself and is always inlined, so that its constants stay in
// the caller's registers and no copy of it runs on a processor without AVX2.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/utf_transcode_sse2_blocks.h"

// Code for processors where ProcessorHasAvx2(); nothing else calls it.
#define QEL_AVX2 [[gnu::target("avx2,bmi,bmi2,popcnt")]]
#define QEL_AVX2_INLINE [[gnu::target("avx2,bmi,bmi2,popcnt"), gnu::always_inline]] inline

namespace qel::avx2 {

using sse2::Load16;

QEL_AVX2_INLINE __m256i Load32(const void* at) noexcept {
  return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

QEL_AVX2_INLINE void Store32(void* at, __m256i lanes) noexcept {
  _mm256_storeu_si256(static_cast<__m256i*>(at), lanes);
}

QEL_AVX2_INLINE void Store16(void* at, __m128i lanes) noexcept {
  _mm_storeu_si128(static_cast<__m128i*>(at), lanes);
}

QEL_AVX2_INLINE __m256i Bytes(uint8_t byte) noexcept {
  return _mm256_set1_epi8(static_cast<char>(byte));
}

QEL_AVX2_INLINE __m256i Words(uint16_t word) noexcept {
  return _mm256_set1_epi16(static_cast<int16_t>(word));
}

QEL_AVX2_INLINE __m256i Dwords(uint32_t dword) noexcept {
  return _mm256_set1_epi32(static_cast<int32_t>(dword));
}

QEL_AVX2_INLINE __m256i Equal(__m256i lanes, uint8_t byte) noexcept {
  return _mm256_cmpeq_epi8(lanes, Bytes(byte));
}

QEL_AVX2_INLINE uint32_t Mask(__m256i lanes) noexcept {
  return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
}

QEL_AVX2_INLINE bool NoneSet(__m256i lanes) noexcept {
  return _mm256_testz_si256(lanes, lanes) != 0;
}

QEL_AVX2_INLINE uint32_t Count(uint32_t bits) noexcept {
  return static_cast<uint32_t>(__builtin_popcount(bits));
}

QEL_AVX2_INLINE void Widen16(const uint8_t* bytes, uint16_t* units) noexcept {
  Store32(units, _mm256_cvtepu8_epi16(Load16(bytes)));
}

// Zero-extends the 32 bytes of `bytes` into 32 units at `units`.
QEL_AVX2_INLINE void WidenLanes(__m256i bytes, uint16_t* units) noexcept {
  Store32(units, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
  Store32(units + 16, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
}

// Zero-extends 128 bytes, loaded as `a` to `d`, into as many units at `units`.
QEL_AVX2_INLINE void Widen128(__m256i a, __m256i b, __m256i c, __m256i d,
                              uint16_t* units) noexcept {
  WidenLanes(a, units);
  WidenLanes(b, units + 32);
  WidenLanes(c, units + 64);
  WidenLanes(d, units + 96);
}

// Zero-extends 128 bytes into as many units where they are all ASCII, each byte loaded once
// for the test and the widening; false, writing nothing, otherwise.
QEL_AVX2_INLINE bool WidenAscii128(const uint8_t* bytes, uint16_t* units) noexcept {
  const __m256i a = Load32(bytes);
  const __m256i b = Load32(bytes + 32);
  const __m256i c = Load32(bytes + 64);
  const __m256i d = Load32(bytes + 96);
  const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
  if (_mm256_testz_si256(any, Bytes(0x80)) == 0) return false;
  Widen128(a, b, c, d, units);
  return true;
}

// How many units from `out` on end just before a 64-byte boundary: stores that cross no cache
// line are faster.
inline uint32_t UnitsToCacheLine(const uint16_t* out) noexcept {
  return static_cast<uint32_t>((64 - (reinterpret_cast<uintptr_t>(out) & 63)) & 63) / 2;
}

QEL_AVX2_INLINE void Widen8(const uint8_t* bytes, uint16_t* units) noexcept {
  Store16(units, _mm_cvtepu8_epi16(_mm_loadl_epi64(
                     static_cast<const __m128i*>(static_cast<const void*>(bytes)))));
}

QEL_AVX2_INLINE __m128i Load4(const uint8_t* bytes) noexcept {
  int32_t four = 0;
  std::memcpy(&four, bytes, sizeof four);
  return _mm_cvtsi32_si128(four);
}

QEL_AVX2_INLINE __m128i Load2(const uint8_t* bytes) noexcept {
  uint16_t two = 0;
  std::memcpy(&two, bytes, sizeof two);
  return _mm_cvtsi32_si128(two);
}

QEL_AVX2_INLINE void Widen4(const uint8_t* bytes, uint16_t* units) noexcept {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(units), _mm_cvtepu8_epi16(Load4(bytes)));
}

// Zero-extends `count` bytes, at most 64, in pieces that overlap rather than
// reach past either end.
QEL_AVX2_INLINE void WidenShort(const uint8_t* bytes, uint32_t count, uint16_t* units) noexcept {
  if (count >= 32) {
    Widen16(bytes, units);
    Widen16(bytes + 16, units + 16);
    Widen16(bytes + count - 32, units + count - 32);
    Widen16(bytes + count - 16, units + count - 16);
  } else if (count >= 16) {
    Widen16(bytes, units);
    Widen16(bytes + count - 16, units + count - 16);
  } else if (count >= 8) {
    Widen8(bytes, units);
    Widen8(bytes + count - 8, units + count - 8);
  } else if (count >= 4) {
    Widen4(bytes, units);
    Widen4(bytes + count - 4, units + count - 4);
  } else if (count >= 2) {
    const uint32_t first = bytes[0] | (uint32_t{bytes[1]} << 16);
    const uint32_t last = bytes[count - 2] | (uint32_t{bytes[count - 1]} << 16);
    std::memcpy(units, &first, sizeof first);
    std::memcpy(units + count - 2, &last, sizeof last);
  } else if (count == 1) {
    units[0] = bytes[0];
  }
}

// Copies `count` units, at most 32, in pieces that overlap rather than reach
// past either end.
QEL_AVX2_INLINE void CopyShortUnits(const uint16_t* from, uint32_t count, uint16_t* to) noexcept {
  if (count >= 16) {
    const __m256i first = Load32(from);
    const __m256i last = Load32(from + count - 16);
    Store32(to, first);
    Store32(to + count - 16, last);
  } else if (count >= 8) {
    const __m128i first = Load16(from);
    const __m128i last = Load16(from + count - 8);
    Store16(to, first);
    Store16(to + count - 8, last);
  } else if (count >= 4) {
    uint64_t first = 0;
    uint64_t last = 0;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + count - 4, sizeof last);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + count - 4, &last, sizeof last);
  } else {
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

// Indexed by the count of bytes, 1 to 15: the shuffle that makes those bytes,
// loaded as a first and a last piece of the largest power of two not above the
// count, into a block of them followed by zeros.
struct ShortTable {
  uint8_t gather[16][16];
  uint8_t upper[16][16];  // by count - 16: the bytes after the first 16, from the last 16
};

constexpr ShortTable MakeShortTable() {
  ShortTable table{};
  for (size_t count = 1; count < 16; ++count) {
    size_t piece = 8;
    while (piece > count) piece /= 2;
    for (size_t j = 0; j < 16; ++j) {
      if (j < piece) {
        table.gather[count][j] = static_cast<uint8_t>(j);
      } else if (j < count) {
        table.gather[count][j] = static_cast<uint8_t>(j + 2 * piece - count);
      } else {
        table.gather[count][j] = 0x80;
      }
    }
  }
  for (size_t rest = 0; rest < 16; ++rest) {
    for (size_t j = 0; j < 16; ++j) {
      table.upper[rest][j] = static_cast<uint8_t>(j < rest ? j + 16 - rest : 0x80);
    }
  }
  return table;
}

alignas(16) inline constexpr ShortTable kShort = MakeShortTable();

// The `count` bytes at `at`, 1 to 31, followed by zeros; reads no other byte.
QEL_AVX2_INLINE __m256i LoadShort(const uint8_t* at, uint32_t count) noexcept {
  if (count >= 16) {
    const __m128i last =
        _mm_shuffle_epi8(Load16(at + count - 16), Load16(kShort.upper[count - 16]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(at)), last, 1);
  }
  __m128i pieces;
  if (count >= 8) {
    pieces = _mm_unpacklo_epi64(
        _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(at))),
        _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(at + count - 8))));
  } else if (count >= 4) {
    pieces = _mm_unpacklo_epi32(Load4(at), Load4(at + count - 4));
  } else if (count >= 2) {
    pieces = _mm_unpacklo_epi16(Load2(at), Load2(at + count - 2));
  } else {
    pieces = _mm_cvtsi32_si128(at[0]);
  }
  return _mm256_zextsi128_si256(_mm_shuffle_epi8(pieces, Load16(kShort.gather[count])));
}

}  // namespace qel::avx2

#endif  // QEL_TEXT_UTF_TRANSCODE_AVX2_BLOCKS_H_
