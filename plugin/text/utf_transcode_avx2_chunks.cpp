// The AVX2 kernel's UTF-8 chunks: 32 bytes at a time, each read with the 32 bytes before it.
// Every byte's well-formedness is checked at once, by table look-ups on the nibbles of each byte
// and the one before it, and the unit of the sequence that would end at every byte is computed
// there; byte shuffles indexed by the mask of sequence ends then gather the units, so that any
// blend of sequences costs the same. ASCII goes 128 bytes at a time and runs of three-byte
// sequences 48 at a time; the last bytes go as one zero-padded chunk.

#include <immintrin.h>

#include <cstdint>

#include "text/utf_transcode_avx2.h"
#include "text/utf_transcode_avx2_blocks.h"
#include "text/utf_transcode_avx2_chunk_look.h"
#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_sse2_blocks.h"
#include "text/utf_transcode_ssse3.h"
#include "text/utf_transcode_step.h"

namespace qel::avx2 {
namespace {

using sse2::StoreFirstUnits;

// Widens ASCII 128 bytes at a time, then 64, then 32, up to the first 32 that
// hold another byte or the last whole 32. A long run first moves `out` to a
// cache line, a short one does without: the extra stores cost it more.
QEL_AVX2_INLINE void WidenAsciiRun(const uint8_t* source, uint32_t length, uint32_t& position,
                                   uint16_t*& out) noexcept {
  if (length - position >= 512 && Mask(Load32(source + position)) == 0) {
    Widen16(source + position, out);
    Widen16(source + position + 16, out + 16);
    const uint32_t head = UnitsToCacheLine(out);
    position += head;
    out += head;
  }
  for (; length - position >= 128 && WidenAscii128(source + position, out);
       position += 128, out += 128) {
  }
  for (; length - position >= 64; position += 64, out += 64) {
    const uint8_t* at = source + position;
    if (_mm256_testz_si256(_mm256_or_si256(Load32(at), Load32(at + 32)), Bytes(0x80)) == 0) break;
    Widen16(at, out);
    Widen16(at + 16, out + 16);
    Widen16(at + 32, out + 32);
    Widen16(at + 48, out + 48);
  }
  for (; length - position >= 32; position += 32, out += 32) {
    const uint8_t* at = source + position;
    if (Mask(Load32(at)) != 0) break;
    Widen16(at, out);
    Widen16(at + 16, out + 16);
  }
}

// The shuffles that gather the units marked in `low_ends` in the lower half of
// a register of 16 units and those in `high_ends` in the upper half.
QEL_AVX2_INLINE __m256i Gather(uint32_t low_ends, uint32_t high_ends) noexcept {
  return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(ssse3::kCompact.shuffle[high_ends]),
                             reinterpret_cast<const __m128i*>(ssse3::kCompact.shuffle[low_ends]));
}

// Writes the first `count` units of `part` at `out` and moves past them, all 8
// where they stay before `end`.
QEL_AVX2_INLINE void PutPart(__m128i part, uint32_t count, const uint16_t* end,
                             uint16_t*& out) noexcept {
  if (end - out >= 8) {
    Store16(out, part);
  } else {
    StoreFirstUnits(out, part, count);
  }
  out += count;
}

// Writes a chunk's units at the bytes marked in `keep` and returns the
// position after them. Unless `exact`, up to 8 units past that are overwritten
// with others.
QEL_AVX2_INLINE uint16_t* Put(const Chunk& chunk, uint32_t keep, bool exact,
                              uint16_t* out) noexcept {
  // Each eight of bytes 0-7 and 16-23, and of 8-15 and 24-31, gathered at the front.
  const uint32_t keep_0_7 = keep & 0xFF;
  const uint32_t keep_8_15 = (keep >> 8) & 0xFF;
  const uint32_t keep_16_23 = (keep >> 16) & 0xFF;
  const uint32_t keep_24_31 = keep >> 24;
  const __m256i even = _mm256_shuffle_epi8(chunk.even_units, Gather(keep_0_7, keep_16_23));
  const __m256i odd = _mm256_shuffle_epi8(chunk.odd_units, Gather(keep_8_15, keep_24_31));
  const __m128i units_0_7 = _mm256_castsi256_si128(even);
  const __m128i units_8_15 = _mm256_castsi256_si128(odd);
  const __m128i units_16_23 = _mm256_extracti128_si256(even, 1);
  const __m128i units_24_31 = _mm256_extracti128_si256(odd, 1);
  const uint32_t count_0_7 = Count(keep_0_7);
  const uint32_t count_8_15 = Count(keep_8_15);
  const uint32_t count_16_23 = Count(keep_16_23);
  const uint32_t count_24_31 = Count(keep_24_31);
  if (!exact) {
    // Each store's stray units lie where the next one writes.
    Store16(out, units_0_7);
    Store16(out + count_0_7, units_8_15);
    Store16(out + count_0_7 + count_8_15, units_16_23);
    Store16(out + count_0_7 + count_8_15 + count_16_23, units_24_31);
    return out + count_0_7 + count_8_15 + count_16_23 + count_24_31;
  }
  uint16_t* const end = out + count_0_7 + count_8_15 + count_16_23 + count_24_31;
  PutPart(units_0_7, count_0_7, end, out);
  PutPart(units_8_15, count_8_15, end, out);
  if ((keep >> 16) == 0) return out;
  PutPart(units_16_23, count_16_23, end, out);
  PutPart(units_24_31, count_24_31, end, out);
  return out;
}

// Converts the clean or ASCII chunk at the cursor, a sequence start, and those
// in the 32-byte steps after it while they are clean too and 32 bytes remain,
// with nothing written past the last unit at the end. A clean chunk gives at
// least ten units, enough to cover the stray ones of the chunk before it.
QEL_AVX2_INLINE void PutCleanChunks(Chunk chunk, const uint8_t* source, uint32_t length,
                                    uint32_t& position, uint16_t*& out) noexcept {
  for (; length - position >= 64; position += 32) {
    const Chunk next = Look(Load32(source + position + 32), chunk.bytes);
    // After a sequence left open, ASCII shows the fault that only a look back finds.
    if (next.kind != ChunkKind::kClean && (next.kind != ChunkKind::kAscii || chunk.open_end)) {
      break;
    }
    if (chunk.kind == ChunkKind::kAscii) {
      Widen16(source + position, out);
      Widen16(source + position + 16, out + 16);
      out += 32;
    } else {
      const uint32_t ends = (chunk.starts >> 1) | (next.starts << 31);
      out = Put(chunk, ends | chunk.thirds, false, out);
    }
    chunk = next;
  }
  if (chunk.kind == ChunkKind::kAscii) {
    Widen16(source + position, out);
    Widen16(source + position + 16, out + 16);
    out += 32;
    position += 32;
    return;
  }
  // The last sequence, which may run on, is left to what comes next.
  const uint32_t last_start = 31 - static_cast<uint32_t>(__builtin_clz(chunk.starts));
  const uint32_t before_last = (1u << last_start) - 1;
  out = Put(chunk, ((chunk.starts >> 1) | chunk.thirds) & before_last, true, out);
  position += last_start;
}

// Converts 48 bytes that are sixteen three-byte sequences, none a surrogate or
// mark; false, writing nothing, otherwise. Reads 4 bytes past the 48.
QEL_AVX2_INLINE bool ThreeByteBlock(const uint8_t* at, uint16_t* out) noexcept {
  // Four sequences a half, each in a 32-bit lane as last, middle and lead byte.
  const __m256i gather = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2,
                                          1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m256i first =
      _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 12),
                                              reinterpret_cast<const __m128i*>(at)),
                          gather);
  const __m256i second =
      _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 36),
                                              reinterpret_cast<const __m128i*>(at + 24)),
                          gather);
  const __m256i shape = _mm256_and_si256(
      _mm256_cmpeq_epi32(_mm256_and_si256(first, Dwords(0x00F0C0C0)), Dwords(0x00E08080)),
      _mm256_cmpeq_epi32(_mm256_and_si256(second, Dwords(0x00F0C0C0)), Dwords(0x00E08080)));
  // The payload bytes weighted 1, 64 and 4096, summed in two steps.
  const __m256i payload = Dwords(0x000F3F3F);
  const __m256i byte_weights = Dwords(0x00014001);
  const __m256i word_weights = Dwords(0x10000001);
  const __m256i first_values = _mm256_madd_epi16(
      _mm256_maddubs_epi16(_mm256_and_si256(first, payload), byte_weights), word_weights);
  const __m256i second_values = _mm256_madd_epi16(
      _mm256_maddubs_epi16(_mm256_and_si256(second, payload), byte_weights), word_weights);
  const __m256i units =
      _mm256_permute4x64_epi64(_mm256_packus_epi32(first_values, second_values), 0xD8);
  // Overlong forms fall below U+0800; surrogates and the two marks go to the scalar step.
  const __m256i top = _mm256_and_si256(units, Words(0xF800));
  const __m256i refused =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(top, _mm256_setzero_si256()),
                                      _mm256_cmpeq_epi16(top, Words(0xD800))),
                      _mm256_or_si256(_mm256_cmpeq_epi16(units, Words(kByteOrderMark)),
                                      _mm256_cmpeq_epi16(units, Words(kSwappedByteOrderMark))));
  if (_mm256_testc_si256(shape, _mm256_set1_epi32(-1)) == 0 || !NoneSet(refused)) return false;
  Store32(out, units);
  return true;
}

// Converts three-byte sequences 48 bytes at a time; false if not even once.
QEL_AVX2_INLINE bool PutThreeByteRun(const uint8_t* source, uint32_t length, uint32_t& position,
                                     uint16_t*& out) noexcept {
  const uint32_t start = position;
  for (; length - position >= 64 && ThreeByteBlock(source + position, out); position += 48) {
    out += 16;
  }
  return position != start;
}

// Converts `count` bytes, 1 to 31, from a sequence start to the end of the
// input; false, writing nothing, where only the scalar step can.
QEL_AVX2_INLINE bool PutTail(const uint8_t* at, uint32_t count, __m256i bytes,
                             uint16_t*& out) noexcept {
  const Chunk chunk = Look(bytes, _mm256_setzero_si256());
  if (chunk.kind == ChunkKind::kForSteps) return false;
  if (chunk.kind == ChunkKind::kAscii) {
    WidenShort(at, count, out);
    out += count;
    return true;
  }
  // Zeros follow the bytes, so a sequence cut off by the end shows a fault.
  const uint32_t ends = (chunk.starts >> 1) | 0x80000000u;
  // Gathered in a local block first, its stray units included, then copied in
  // overlapping pieces: fewer branches than storing each part exactly.
  const uint32_t keep = (ends | chunk.thirds) & (0xFFFFFFFFu >> (32 - count));
  alignas(32) uint16_t staged[48];
  uint32_t units = 0;
  if (count <= 16) {
    // Bytes 0-7 and 8-15 only.
    const uint32_t keep_0_7 = keep & 0xFF;
    const uint32_t keep_8_15 = keep >> 8;
    Store16(staged, _mm_shuffle_epi8(_mm256_castsi256_si128(chunk.even_units),
                                     Load16(ssse3::kCompact.shuffle[keep_0_7])));
    Store16(staged + Count(keep_0_7), _mm_shuffle_epi8(_mm256_castsi256_si128(chunk.odd_units),
                                                       Load16(ssse3::kCompact.shuffle[keep_8_15])));
    units = Count(keep);
  } else {
    units = static_cast<uint32_t>(Put(chunk, keep, false, staged) - staged);
  }
  CopyShortUnits(staged, units, out);
  out += units;
  return true;
}

}  // namespace

Stepped StepUntil(const uint8_t* source, uint32_t length, uint32_t position, uint32_t stop,
                  uint16_t* out) noexcept {
  while (position < stop) {
    if (!Utf8Step(source, length, position, out)) return {out, position, false};
  }
  return {out, position, true};
}

Utf8Outcome StepToEnd(const uint8_t* source, uint32_t length, uint32_t position, uint16_t* out,
                      uint16_t* target) noexcept {
  Utf8Cursor cursor{source, length, position, out};
  if (Utf8StepsUntil(length, cursor, position, out)) {
    cursor.position = position;
    cursor.out = out;
  }
  return Close(cursor, target);
}

QEL_AVX2 Utf8Outcome ConvertChunks(const uint8_t* source, uint32_t length,
                                   uint16_t* target) noexcept {
  uint32_t position = 0;
  uint16_t* out = target;
  while (length - position >= 32) {
    WidenAsciiRun(source, length, position, out);
    if (length - position < 32) break;
    const Chunk chunk = Look(Load32(source + position), _mm256_setzero_si256());
    if (chunk.three_byte_run && PutThreeByteRun(source, length, position, out)) continue;
    if (chunk.kind != ChunkKind::kForSteps) {
      PutCleanChunks(chunk, source, length, position, out);
      continue;
    }
    const Stepped stepped = StepUntil(source, length, position, position + 32, out);
    if (!stepped.going) return StepToEnd(source, length, stepped.position, stepped.out, target);
    position = stepped.position;
    out = stepped.out;
  }
  if (position != length && !PutTail(source + position, length - position,
                                     LoadShort(source + position, length - position), out)) {
    return StepToEnd(source, length, position, out, target);
  }
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

QEL_AVX2 Utf8Outcome ConvertShortChunk(const uint8_t* source, uint32_t length, uint16_t* target,
                                       __m256i bytes) noexcept {
  uint16_t* out = target;
  if (!PutTail(source, length, bytes, out)) return StepToEnd(source, length, 0, out, target);
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

}  // namespace qel::avx2
