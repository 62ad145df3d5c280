// The AVX-512 kernel's table, with its UTF-32 conversion, 32 BMP values at a time picked into
// one register, any other 16 at a time as a pair of units each compressed to those that stay,
// and its widening of ASCII, 64 bytes at a time; the last values and bytes go under a mask. Its
// UTF-8 conversion has a file of its own (utf_transcode_avx512.h).

// GCC 12's AVX-512 intrinsics pass an undefined register as the source of lanes they never keep,
// which its flow analysis takes for a use of an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include "text/utf_transcode_avx512.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/utf_transcode_avx512_blocks.h"
#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_step.h"

namespace qel {
namespace avx512 {
namespace {

// The low word of each of the 32 dwords of two registers, in order.
struct LowWords {
  uint16_t index[32];
};

constexpr LowWords MakeLowWords() {
  LowWords words{};
  for (size_t i = 0; i < 32; ++i) words.index[i] = static_cast<uint16_t>(2 * i);
  return words;
}

alignas(64) constexpr LowWords kLowWords = MakeLowWords();

QEL_AVX512 void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
  uint64_t i = 0;
  if (count >= 64) {
    Widen(_mm512_loadu_si512(bytes), units);
    i = AlignedAdvance(units);
  }
  for (; count - i >= 64; i += 64) Widen(_mm512_loadu_si512(bytes + i), units + i);
  if (i != count) {
    const uint64_t inside = FirstBits(count - i);
    WidenMasked(LoadBytes(bytes + i, inside), inside, units + i);
  }
}

// Converts the values of `values` where `inside` is set, the first ones only, and returns the
// position after their units: each value as a pair of units, of which a surrogate keeps neither,
// a value of the BMP or above U+10FFFF the first, a supplementary one both.
QEL_AVX512_INLINE uint16_t* PutValues(__m512i values, __mmask16 inside, uint16_t* out) noexcept {
  const __m512i offset = _mm512_sub_epi32(values, Dwords(kFirstSupplementary));
  const __mmask16 supplementary = _mm512_mask_cmplt_epu32_mask(
      inside, offset, Dwords(kLastScalarValue + 1 - kFirstSupplementary));
  const __m512i high = _mm512_add_epi32(_mm512_srli_epi32(offset, 10), Dwords(kFirstSurrogate));
  const __m512i low_high = _mm512_slli_epi32(
      _mm512_add_epi32(_mm512_and_si512(offset, Dwords(0x3FF)), Dwords(kLowSurrogateBase)), 16);
  // Sixteen supplementary values keep every unit in place.
  if (supplementary == 0xFFFF) {
    _mm512_storeu_si512(out, _mm512_or_si512(high, low_high));
    return out + 32;
  }
  const __mmask16 above = _mm512_cmpgt_epu32_mask(values, Dwords(kLastScalarValue));
  const __mmask16 surrogate = _mm512_cmplt_epu32_mask(
      _mm512_sub_epi32(values, Dwords(kFirstSurrogate)), Dwords(kSurrogateCount));
  __m512i first = _mm512_mask_mov_epi32(values, supplementary, high);
  first = _mm512_mask_mov_epi32(first, above, Dwords(kReplacementCharacter));
  const __m512i pairs = _mm512_ternarylogic_epi32(first, low_high, Dwords(0xFFFF), 0xEC);
  const uint32_t keep_first = inside & static_cast<uint32_t>(~surrogate);
  const uint32_t keep = _pdep_u32(keep_first, 0x55555555) | _pdep_u32(supplementary, 0xAAAAAAAA);
  const uint32_t count = Count(keep);
  StoreFirstUnits(out, _mm512_maskz_compress_epi16(keep, pairs), count);
  return out + count;
}

QEL_AVX512 uint16_t* Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept {
  const __m512i low_words = _mm512_load_si512(kLowWords.index);
  uint64_t i = 0;
  for (; count - i >= 32; i += 32) {
    const __m512i first = _mm512_loadu_si512(source + i);
    const __m512i second = _mm512_loadu_si512(source + i + 16);
    if (_mm512_test_epi32_mask(_mm512_or_si512(first, second), Dwords(0xFFFF0000)) == 0) {
      const __m512i units = _mm512_permutex2var_epi16(first, low_words, second);
      const __m512i top = _mm512_and_si512(units, Words(0xF800));
      if (_mm512_cmpeq_epi16_mask(top, Words(kFirstSurrogate)) == 0) {
        _mm512_storeu_si512(out, units);
        out += 32;
        continue;
      }
    }
    out = PutValues(first, 0xFFFF, out);
    out = PutValues(second, 0xFFFF, out);
  }
  for (; i < count; i += 16) {
    const auto inside = static_cast<__mmask16>(FirstBits(count - i));
    out = PutValues(_mm512_maskz_loadu_epi32(inside, source + i), inside, out);
  }
  return out;
}

}  // namespace
}  // namespace avx512

const TranscodeKernelTable kAvx512Kernels = {
    avx512::Utf8ToUtf16,
    avx512::Utf32ToUtf16,
    avx512::WidenAscii,
};

}  // namespace qel
