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

// The indexes of a register's 64 bytes, in order.
struct ByteIndexes {
  uint8_t index[64];
};

constexpr ByteIndexes MakeByteIndexes() {
  ByteIndexes indexes{};
  for (uint8_t i = 0; i < 64; ++i) indexes.index[i] = i;
  return indexes;
}

alignas(64) inline constexpr ByteIndexes kByteIndexes = MakeByteIndexes();

// Writes the first `count` bytes of `bytes`, at most 64, at `at`, and no other. A masked store
// whose 64 bytes run into the next 4 KiB page with none of its own bytes there takes some 90
// cycles on AMD's Zen 4, where one in a page takes one: such a store is moved back to end with
// the page, its bytes moved up in the register.
QEL_AVX512_INLINE void StoreFirstBytes(void* at, __m512i bytes, uint32_t count) noexcept {
  auto* to = static_cast<uint8_t*>(at);
  const auto to_page_end = static_cast<uint32_t>(4096 - (reinterpret_cast<uintptr_t>(to) & 4095));
  if (__builtin_expect(to_page_end < 64 && count <= to_page_end, 0)) {
    const uint32_t back = 64 - to_page_end;
    const __m512i moved = _mm512_permutexvar_epi8(
        _mm512_sub_epi8(_mm512_load_si512(kByteIndexes.index), Bytes(static_cast<uint8_t>(back))),
        bytes);
    _mm512_mask_storeu_epi8(to - back, FirstBits(count) << back, moved);
    return;
  }
  _mm512_mask_storeu_epi8(to, FirstBits(count), bytes);
}

// Writes the first `count` units of `units`, at most 32, at `out`, and no other.
QEL_AVX512_INLINE void StoreFirstUnits(uint16_t* out, __m512i units, uint32_t count) noexcept {
  StoreFirstBytes(out, units, 2 * count);
}

// Zero-extends the first `count` bytes of `bytes`, at most 64, to `units`.
QEL_AVX512_INLINE void WidenFirst(__m512i bytes, uint32_t count, uint16_t* units) noexcept {
  StoreFirstUnits(units, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes)),
                  count < 32 ? count : 32);
  if (count > 32) {
    StoreFirstUnits(units + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1)),
                    count - 32);
  }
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
