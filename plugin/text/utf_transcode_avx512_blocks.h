#ifndef QEL_TEXT_UTF_TRANSCODE_AVX512_BLOCKS_H_
#define QEL_TEXT_UTF_TRANSCODE_AVX512_BLOCKS_H_

// AVX-512 pieces shared by the AVX-512 kernel's files: constants, masks of the first lanes, and
// ASCII widened by masked loads and stores, which neither read nor write a lane outside the mask.
// Each carries the target attribute itself and is always inlined, so that no copy of it runs on
// a processor without AVX-512.

#include <immintrin.h>

#include <cstdint>

// Code for processors where ProcessorHasAvx512(); nothing else calls it.
#define QEL_AVX512 \
  [[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt")]]
#define QEL_AVX512_INLINE                                                                 \
  [[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt"), \
    gnu::always_inline]] inline

namespace qel::avx512 {

QEL_AVX512_INLINE __m512i Bytes(uint8_t byte) noexcept {
  return _mm512_set1_epi8(static_cast<char>(byte));
}

QEL_AVX512_INLINE __m512i Words(uint16_t word) noexcept {
  return _mm512_set1_epi16(static_cast<int16_t>(word));
}

QEL_AVX512_INLINE __m512i Dwords(uint32_t dword) noexcept {
  return _mm512_set1_epi32(static_cast<int32_t>(dword));
}

// The first `count` bits set; all 64 from 64 on.
QEL_AVX512_INLINE uint64_t FirstBits(uint64_t count) noexcept {
  return _bzhi_u64(~uint64_t{0}, static_cast<uint32_t>(count < 64 ? count : 64));
}

QEL_AVX512_INLINE uint32_t Count(uint64_t bits) noexcept {
  return static_cast<uint32_t>(__builtin_popcountll(bits));
}

// The 64 bytes at `at` where `inside` is set, zeros elsewhere; reads no other byte.
QEL_AVX512_INLINE __m512i LoadBytes(const uint8_t* at, uint64_t inside) noexcept {
  return _mm512_maskz_loadu_epi8(inside, at);
}

// The indexes of a register's 32 units, in order.
struct UnitIndexes {
  uint16_t index[32];
};

constexpr UnitIndexes MakeUnitIndexes() {
  UnitIndexes indexes{};
  for (uint16_t i = 0; i < 32; ++i) indexes.index[i] = i;
  return indexes;
}

alignas(64) inline constexpr UnitIndexes kUnitIndexes = MakeUnitIndexes();

// Whether the `bytes` bytes from `at` on lie in one 4 KiB page.
inline bool WithinPage(const void* at, uint32_t bytes) noexcept {
  return (reinterpret_cast<uintptr_t>(at) & 4095) <= 4096 - bytes;
}

// Writes the first `count` units of `units`, at most 32, at `out`, and no other. A masked store
// whose 64 bytes run into the next 4 KiB page with none of its own bytes there takes some 90
// cycles on AMD's Zen 4, where one in a page takes one: such a store is moved back to end with
// the page, its units moved up in the register.
QEL_AVX512_INLINE void StoreFirstUnits(uint16_t* out, __m512i units, uint32_t count) noexcept {
  if (__builtin_expect(!WithinPage(out, 64), 0)) {
    const auto to_page_end =
        static_cast<uint32_t>(4096 - (reinterpret_cast<uintptr_t>(out) & 4095)) / 2;
    if (count <= to_page_end) {
      const uint32_t back = 32 - to_page_end;
      const __m512i moved =
          _mm512_permutexvar_epi16(_mm512_sub_epi16(_mm512_load_si512(kUnitIndexes.index),
                                                    Words(static_cast<uint16_t>(back))),
                                   units);
      _mm512_mask_storeu_epi16(out - back, static_cast<__mmask32>(FirstBits(count) << back), moved);
      return;
    }
  }
  _mm512_mask_storeu_epi16(out, static_cast<__mmask32>(FirstBits(count)), units);
}

// Zero-extends the bytes of `bytes` where `inside` is set, the first ones only, to `units`. Two
// masked stores, each moved within a page where it would run into the next (StoreFirstUnits).
QEL_AVX512_INLINE void WidenMasked(__m512i bytes, uint64_t inside, uint16_t* units) noexcept {
  const __m512i low = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes));
  const __m512i high = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1));
  if (__builtin_expect(!WithinPage(units, 128), 0)) {
    const uint32_t count = Count(inside);
    StoreFirstUnits(units, low, count < 32 ? count : 32);
    if (count > 32) StoreFirstUnits(units + 32, high, count - 32);
    return;
  }
  _mm512_mask_storeu_epi16(units, static_cast<__mmask32>(inside), low);
  _mm512_mask_storeu_epi16(units + 32, static_cast<__mmask32>(inside >> 32), high);
}

// Zero-extends the 64 bytes of `bytes` to `units`.
QEL_AVX512_INLINE void Widen(__m512i bytes, uint16_t* units) noexcept {
  _mm512_storeu_si512(units, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes)));
  _mm512_storeu_si512(units + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1)));
}

// How far to move on after Widen wrote 64 units at `units`: all 64 where they start a cache line,
// else 32 to 63, to the next line's start, so that the stores after it cross no line. A store
// across a line costs about twice one within it, a masked one more.
QEL_AVX512_INLINE uint32_t AlignedAdvance(const uint16_t* units) noexcept {
  return 32 + static_cast<uint32_t>(64 - (reinterpret_cast<uintptr_t>(units) & 63)) / 2;
}

}  // namespace qel::avx512

#endif  // QEL_TEXT_UTF_TRANSCODE_AVX512_BLOCKS_H_
