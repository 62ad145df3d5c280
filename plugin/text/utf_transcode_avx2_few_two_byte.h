#ifndef QEL_TEXT_UTF_TRANSCODE_AVX2_FEW_TWO_BYTE_H_
#define QEL_TEXT_UTF_TRANSCODE_AVX2_FEW_TWO_BYTE_H_

// The AVX2 kernel's short texts of ASCII with one or two two-byte sequences, as a path with an
// accent or two, their units picked into place 16 at a time; always inlined, so that the AVX-512
// kernel takes them by the same instructions and no jump.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/utf_transcode_avx2_blocks.h"
#include "text/utf_transcode_kernels.h"

namespace qel::avx2 {

// The unit of the two-byte sequence at `at`, or 0 where it is not one.
inline uint32_t TwoByteUnit(const uint8_t* at) noexcept {
  const uint32_t pair = at[0] | (uint32_t{at[1]} << 8);
  const uint32_t unit = ((pair & 0x1Fu) << 6) | ((pair >> 8) & 0x3Fu);
  // C0 to DF, then 80 to BF; below U+0080, C0 and C1 are overlong.
  return (pair & 0xC0E0) == 0x80C0 && unit >= 0x80 ? unit : 0;
}

// Zeros, then from lane 64 on all ones: the 16 lanes from 64 - n on are n zeros, then ones.
struct LaneSteps {
  int16_t lanes[128];
};

constexpr LaneSteps MakeLaneSteps() {
  LaneSteps steps{};
  for (size_t i = 64; i < 128; ++i) steps.lanes[i] = -1;
  return steps;
}

alignas(32) inline constexpr LaneSteps kLaneSteps = MakeLaneSteps();

// Per lane of the 16 units from unit `window` on: all ones where the lane's unit comes after unit
// `unit`, for window < 48 and unit < 64.
QEL_AVX2_INLINE __m256i LanesAfterUnit(uint32_t window, uint32_t unit) noexcept {
  return Load32(kLaneSteps.lanes + 63 + window - unit);
}

// Writes the 16 units from unit `window` on of a text of ASCII with a two-byte sequence at byte
// `first_at` and, where kTwo, another at byte `second_at`: each from the byte at the same place,
// one or two further on, the two sequences' own units left for the caller.
template <bool kTwo>
QEL_AVX2_INLINE void PutFewTwoByteWindow(const uint8_t* source, uint32_t window, uint32_t first_at,
                                         uint32_t second_at, uint16_t* target) noexcept {
  __m256i lanes = _mm256_blendv_epi8(_mm256_cvtepu8_epi16(Load16(source + window)),
                                     _mm256_cvtepu8_epi16(Load16(source + window + 1)),
                                     LanesAfterUnit(window, first_at));
  if constexpr (kTwo) {
    // The second sequence's unit lands one place before its lead byte.
    lanes = _mm256_blendv_epi8(lanes, _mm256_cvtepu8_epi16(Load16(source + window + 2)),
                               LanesAfterUnit(window, second_at - 1));
  }
  Store32(target + window, lanes);
}

// Converts 17 (18 where kTwo) to 64 bytes of ASCII with the two-byte sequence of `first_unit` at
// byte `first_at` and, where kTwo, that of `second_unit` at byte `second_at`, 16 units at a time,
// the last 16 overlapping the ones before, so that nothing is read or written past either end.
template <bool kTwo>
QEL_AVX2_INLINE Utf8Outcome PutFewTwoByte(const uint8_t* source, uint32_t length, uint16_t* target,
                                          uint32_t first_at, uint32_t first_unit,
                                          uint32_t second_at, uint32_t second_unit) noexcept {
  const uint32_t units = length - (kTwo ? 2 : 1);
  PutFewTwoByteWindow<kTwo>(source, 0, first_at, second_at, target);
  if (units > 32) PutFewTwoByteWindow<kTwo>(source, 16, first_at, second_at, target);
  if (units > 48) PutFewTwoByteWindow<kTwo>(source, 32, first_at, second_at, target);
  PutFewTwoByteWindow<kTwo>(source, units - 16, first_at, second_at, target);
  target[first_at] = static_cast<uint16_t>(first_unit);
  if constexpr (kTwo) target[second_at - 1] = static_cast<uint16_t>(second_unit);
  target[units] = 0;
  return MakeUtf8Outcome(units, 0);
}

// Converts 17 to 64 bytes of ASCII but for those whose bits are set in `high`, where these are
// one two-byte sequence, as in a path with one accent; otherwise writes nothing and returns 0.
QEL_AVX2_INLINE Utf8Outcome PutOneTwoByte(const uint8_t* source, uint32_t length, uint16_t* target,
                                          uint64_t high) noexcept {
  const auto first_at = static_cast<uint32_t>(__builtin_ctzll(high));
  if ((high >> first_at) != 3) return 0;
  const uint32_t first_unit = TwoByteUnit(source + first_at);
  if (first_unit == 0) return 0;
  return PutFewTwoByte<false>(source, length, target, first_at, first_unit, 0, 0);
}

}  // namespace qel::avx2

#endif  // QEL_TEXT_UTF_TRANSCODE_AVX2_FEW_TWO_BYTE_H_
