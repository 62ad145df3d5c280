// The AVX2 kernel's table, with its UTF-32 conversion, runs of 32 BMP values at a time packed
// without sign or of 8 supplementary ones, and its widening of ASCII, 128 bytes at a time. Its
// UTF-8 conversion has files of its own (utf_transcode_avx2.h).

#include "text/utf_transcode_avx2.h"

#include <immintrin.h>

#include <cstdint>

#include "text/utf_transcode_avx2_blocks.h"
#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_sse2_blocks.h"
#include "text/utf_transcode_step.h"

namespace qel {
namespace avx2 {
namespace {

// Zero-extends more than 64 bytes, 128 at a time, then 32, the last 32 overlapping the ones
// before; the short ones are left out of line, so that they take no branch of it.
[[gnu::noinline]] QEL_AVX2 void WidenLong(const uint8_t* bytes, uint64_t count,
                                          uint16_t* units) noexcept {
  uint64_t i = 0;
  if (count >= 512) {
    Widen16(bytes, units);
    Widen16(bytes + 16, units + 16);
    i = UnitsToCacheLine(units);
  }
  for (; count - i >= 128; i += 128) {
    // Every load before the first store: a store ahead of a load costs a check for overlap.
    const uint8_t* at = bytes + i;
    Widen128(Load32(at), Load32(at + 32), Load32(at + 64), Load32(at + 96), units + i);
  }
  for (; count - i >= 32; i += 32) {
    Widen16(bytes + i, units + i);
    Widen16(bytes + i + 16, units + i + 16);
  }
  if (i != count) {
    Widen16(bytes + count - 32, units + count - 32);
    Widen16(bytes + count - 16, units + count - 16);
  }
}

QEL_AVX2 void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
  if (count > 64) {
    WidenLong(bytes, count, units);
    return;
  }
  WidenShort(bytes, static_cast<uint32_t>(count), units);
}

// Per unit: all ones where `units` holds a surrogate. Adding 0x2800 takes D800-DFFF to 0-7FF,
// and 0x8000 more lets a signed compare see that range as the lowest.
QEL_AVX2_INLINE __m256i Surrogates(__m256i units) noexcept {
  return _mm256_cmpgt_epi16(Words(0x8800), _mm256_add_epi16(units, Words(0xA800)));
}

// Converts 32 values below U+10000, none a surrogate; false, writing nothing, otherwise.
QEL_AVX2_INLINE bool BmpBlock(const uint32_t* at, uint16_t* out) noexcept {
  const __m256i a = Load32(at);
  const __m256i b = Load32(at + 8);
  const __m256i c = Load32(at + 16);
  const __m256i d = Load32(at + 24);
  // The pack saturates, and works within each half of the register.
  const __m256i first = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
  const __m256i second = _mm256_permute4x64_epi64(_mm256_packus_epi32(c, d), 0xD8);
  const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
  if (_mm256_testz_si256(any, Dwords(0xFFFF0000)) == 0 ||
      !NoneSet(_mm256_or_si256(Surrogates(first), Surrogates(second)))) {
    return false;
  }
  Store32(out, first);
  Store32(out + 16, second);
  return true;
}

// Converts 8 values from U+10000 to U+10FFFF, a surrogate pair each; false, writing nothing,
// otherwise.
QEL_AVX2_INLINE bool SupplementaryBlock(const uint32_t* at, uint16_t* out) noexcept {
  const __m256i offset = _mm256_sub_epi32(Load32(at), Dwords(kFirstSupplementary));
  if (_mm256_testz_si256(offset, Dwords(0xFFF00000)) == 0) return false;
  const __m256i high = _mm256_add_epi32(_mm256_srli_epi32(offset, 10), Dwords(kFirstSurrogate));
  const __m256i low =
      _mm256_add_epi32(_mm256_and_si256(offset, Dwords(0x3FF)), Dwords(kLowSurrogateBase));
  Store32(out, _mm256_or_si256(high, _mm256_slli_epi32(low, 16)));
  return true;
}

QEL_AVX2 uint16_t* Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept {
  uint64_t i = 0;
  while (count - i >= 32) {
    // Each run of blocks is a loop of its own, with no call in it: the call below would take
    // the constants out of their registers on every block.
    const uint64_t start = i;
    if (source[i] < kFirstSupplementary) {
      for (; count - i >= 32 && BmpBlock(source + i, out); i += 32) out += 32;
    } else {
      for (; count - i >= 8 && SupplementaryBlock(source + i, out); i += 8) out += 16;
    }
    if (i != start) continue;
    out = sse2::Utf32ToUtf16(source + i, 8, out);
    i += 8;
  }
  return sse2::Utf32ToUtf16(source + i, count - i, out);
}

}  // namespace
}  // namespace avx2

const TranscodeKernelTable kAvx2Kernels = {
    avx2::Utf8ToUtf16,
    avx2::Utf32ToUtf16,
    avx2::WidenAscii,
};

}  // namespace qel
