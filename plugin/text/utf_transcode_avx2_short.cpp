// The AVX2 kernel's UTF-8 texts of at most 64 bytes, the most common ones, converted without the
// set-up of the chunks. One look at their high bits picks the way, by the first row that fits:
//
//   length   bytes not ASCII              converted by
//   1-64     none                         PutAscii
//   17-64    2, one two-byte sequence     PutFewTwoByte<false>: units picked into place
//   18-64    4, two two-byte sequences    PutFewTwoByte<true>
//   1-64     1 to 4, any other            ConvertFewSequences: ASCII widened, the rest stepped
//   1-31     5 or more                    ConvertShortChunk: one zero-padded chunk
//   32-64    5 or more                    ConvertChunks
//   65 up    any                          ConvertChunks

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/utf_transcode_avx2.h"
#include "text/utf_transcode_avx2_blocks.h"
#include "text/utf_transcode_avx2_few_two_byte.h"
#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_step.h"

namespace qel::avx2 {
namespace {

// Bit i set where byte i of the `count` at `at`, 32 to 64, is not ASCII; reads
// no other byte.
QEL_AVX2_INLINE uint64_t HighBits(const uint8_t* at, uint32_t count) noexcept {
  const uint64_t last = Mask(Load32(at + count - 32));
  return Mask(Load32(at)) | (last << (count - 32));
}

// Converts at most 64 bytes that hold a few others among ASCII, whose bits are
// set in `high`: each ASCII run at once, each other sequence alone.
[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertFewSequences(const uint8_t* source, uint32_t length,
                                                           uint16_t* target,
                                                           uint64_t high) noexcept {
  uint32_t position = 0;
  uint16_t* out = target;
  for (;;) {
    const uint64_t ahead = high >> position;
    const uint32_t run =
        ahead == 0 ? length - position : static_cast<uint32_t>(__builtin_ctzll(ahead));
    WidenShort(source + position, run, out);
    position += run;
    out += run;
    if (position == length) break;
    // A two-byte sequence here, any other by the step.
    const uint8_t lead = source[position];
    if (static_cast<uint8_t>(lead - 0xC2) < 0x1E && length - position >= 2 &&
        (source[position + 1] & 0xC0) == 0x80) {
      *out++ = static_cast<uint16_t>(((lead & 0x1F) << 6) | (source[position + 1] & 0x3F));
      position += 2;
    } else {
      const Stepped step = StepUntil(source, length, position, position + 1, out);
      if (!step.going) return StepToEnd(source, length, position, out, target);
      position = step.position;
      out = step.out;
    }
    if (position == length) break;
  }
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

// Converts at most 64 bytes, not all ASCII, whose bits are set in `high`, other than one accent:
// four or fewer bytes not ASCII by the steps, or two accents picked into place; more as chunks
// (texts under 32 bytes with more come as one chunk, not here).
[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertShortSparseOrDense(const uint8_t* source,
                                                                 uint32_t length, uint16_t* target,
                                                                 uint64_t high) noexcept {
  // Up to two two-byte sequences or one longer: the steps cost less than a chunk.
  if (__builtin_popcountll(high) <= 4) {
    const auto first_at = static_cast<uint32_t>(__builtin_ctzll(high));
    const uint64_t after_first = high & ~(uint64_t{3} << first_at);
    const auto second_at =
        static_cast<uint32_t>(__builtin_ctzll(after_first | (uint64_t{1} << 63)));
    // Two pairs of bytes that are not ASCII, the second ending inside the text.
    if (length >= 18 && second_at + 1 < length &&
        high == ((uint64_t{3} << first_at) | (uint64_t{3} << second_at))) {
      const uint32_t first_unit = TwoByteUnit(source + first_at);
      const uint32_t second_unit = TwoByteUnit(source + second_at);
      if (first_unit != 0 && second_unit != 0) {
        return PutFewTwoByte<true>(source, length, target, first_at, first_unit, second_at,
                                   second_unit);
      }
    }
    return ConvertFewSequences(source, length, target, high);
  }
  return ConvertChunks(source, length, target);
}

// Converts at most 64 bytes, not all ASCII, whose bits are set in `high`.
QEL_AVX2_INLINE Utf8Outcome ConvertShortMixed(const uint8_t* source, uint32_t length,
                                              uint16_t* target, uint64_t high) noexcept {
  // One accent, as in a path in most European languages: lanes picked, not stepped.
  if (length >= 17) {
    const Utf8Outcome done = PutOneTwoByte(source, length, target, high);
    if (done != 0) return done;
  }
  return ConvertShortSparseOrDense(source, length, target, high);
}

// Converts `length` bytes of ASCII, at most 64, and writes the terminator.
QEL_AVX2_INLINE Utf8Outcome PutAscii(const uint8_t* source, uint32_t length,
                                     uint16_t* target) noexcept {
  WidenShort(source, length, target);
  target[length] = 0;
  return MakeUtf8Outcome(length, 0);
}

// Converts 1 to 31 bytes, loaded once for the look at ASCII and for the chunk.
[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertUnder32(const uint8_t* source, uint32_t length,
                                                      uint16_t* target) noexcept {
  const __m256i bytes = LoadShort(source, length);
  const uint32_t high = Mask(bytes);
  if (high == 0) return PutAscii(source, length, target);
  if (Count(high) > 4) return ConvertShortChunk(source, length, target, bytes);
  return ConvertShortMixed(source, length, target, high);
}

}  // namespace

Utf8Outcome ConvertFewNotAscii(const uint8_t* source, uint32_t length, uint16_t* target,
                               uint64_t high) noexcept {
  return ConvertShortMixed(source, length, target, high);
}

QEL_AVX2 Utf8Outcome Utf8ToUtf16(const uint8_t* source, uint32_t length,
                                 uint16_t* target) noexcept {
  if (length > 64) return ConvertChunks(source, length, target);
  if (length < 32) return ConvertUnder32(source, length, target);
  const uint64_t high = HighBits(source, length);
  if (high == 0) return PutAscii(source, length, target);
  return ConvertShortMixed(source, length, target, high);
}

}  // namespace qel::avx2
