// The AVX-512 kernel's UTF-8: 64 bytes a block, loaded under a mask so that a short text or the
// last bytes need neither a scalar tail nor a read past the end. A block of ASCII is widened; any
// other of one- to three-byte sequences is checked whole by masks of its leads and continuation
// bytes, the unit of the sequence that would end at each byte is computed from the byte and the
// two before it, and the units at sequence ends are compressed in the register, then stored under
// a mask. A block with a four-byte sequence or a fault goes to the steps.

// GCC 12's AVX-512 intrinsics pass an undefined register as the source of lanes they never keep,
// which its flow analysis takes for a use of an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/utf_transcode_avx2.h"
#include "text/utf_transcode_avx512.h"
#include "text/utf_transcode_avx512_blocks.h"
#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_step.h"

namespace qel::avx512 {
namespace {

// Byte indexes for the permutes: the byte before, two before and after each, clamped at the
// block's ends; and the low and the high bytes of units 0-31 and 32-63 interleaved.
struct BlockIndexes {
  uint8_t before[64];
  uint8_t two_before[64];
  uint8_t after[64];
  uint8_t units_0_31[64];
  uint8_t units_32_63[64];
};

constexpr BlockIndexes MakeBlockIndexes() {
  BlockIndexes indexes{};
  for (size_t i = 0; i < 64; ++i) {
    indexes.before[i] = static_cast<uint8_t>(i >= 1 ? i - 1 : 0);
    indexes.two_before[i] = static_cast<uint8_t>(i >= 2 ? i - 2 : 0);
    indexes.after[i] = static_cast<uint8_t>(i < 63 ? i + 1 : 63);
    // Bit 6 of an index picks the second register, the high bytes.
    const size_t unit = i / 2;
    const size_t high = (i % 2) * 64;
    indexes.units_0_31[i] = static_cast<uint8_t>(unit + high);
    indexes.units_32_63[i] = static_cast<uint8_t>(32 + unit + high);
  }
  return indexes;
}

alignas(64) constexpr BlockIndexes kIndexes = MakeBlockIndexes();

QEL_AVX512_INLINE __m512i Indexes(const uint8_t (&row)[64]) noexcept {
  return _mm512_load_si512(row);
}

// Converts the sequences that start before byte `end` of `bytes`, the block at the cursor, when
// each is well-formed, one to three bytes long and ends before `end`; false, writing nothing,
// otherwise. `cont` marks the block's continuation bytes.
QEL_AVX512_INLINE bool PutBlock(__m512i bytes, uint64_t cont, uint32_t end,
                                uint16_t*& out) noexcept {
  const uint64_t inside = FirstBits(end);
  const uint64_t leads2 =
      _mm512_mask_cmpeq_epi8_mask(inside, _mm512_and_si512(bytes, Bytes(0xE0)), Bytes(0xC0));
  const uint64_t leads3 =
      _mm512_mask_cmpeq_epi8_mask(inside, _mm512_and_si512(bytes, Bytes(0xF0)), Bytes(0xE0));
  // The continuation bytes the leads announce, and whether any falls at `end` or past the block.
  const uint64_t announced = (leads2 << 1) | (leads3 << 1) | (leads3 << 2);
  const uint64_t past_block = (leads2 >> 63) | (leads3 >> 62);
  // C0 and C1 start only overlong forms; from F0 on, four-byte sequences and bytes never used.
  const uint64_t bad_leads = _mm512_mask_cmplt_epu8_mask(leads2, bytes, Bytes(0xC2)) |
                             _mm512_mask_cmpge_epu8_mask(inside, bytes, Bytes(0xF0));
  // E0 then below A0 is overlong, ED then above 9F a surrogate.
  const __m512i after = _mm512_permutexvar_epi8(Indexes(kIndexes.after), bytes);
  const uint64_t bad_seconds = (_mm512_mask_cmpeq_epi8_mask(leads3, bytes, Bytes(0xE0)) &
                                _mm512_cmplt_epu8_mask(after, Bytes(0xA0))) |
                               (_mm512_mask_cmpeq_epi8_mask(leads3, bytes, Bytes(0xED)) &
                                _mm512_cmpgt_epu8_mask(after, Bytes(0x9F)));
  if ((((announced ^ cont) & inside) | (announced & ~inside) | past_block | bad_leads |
       bad_seconds) != 0) {
    return false;
  }
  // The unit of the sequence ending at each byte: its low six or seven bits, six or five of the
  // byte before where this is a continuation byte, four of the one before that where both are.
  const uint64_t cont_before = cont << 1;
  const __m512i before = _mm512_permutexvar_epi8(Indexes(kIndexes.before), bytes);
  const __m512i two_before = _mm512_permutexvar_epi8(Indexes(kIndexes.two_before), bytes);
  const __m512i middle = _mm512_maskz_mov_epi8(
      cont,
      _mm512_and_si512(before, _mm512_mask_blend_epi8(cont_before, Bytes(0x1F), Bytes(0x3F))));
  const __m512i top =
      _mm512_maskz_mov_epi8(cont & cont_before, _mm512_and_si512(two_before, Bytes(0x0F)));
  // The shifts work on 16-bit lanes: the masks keep the bits that stay within each byte.
  const __m512i low = _mm512_ternarylogic_epi32(_mm512_and_si512(bytes, Bytes(0x7F)),
                                                _mm512_slli_epi16(middle, 6), Bytes(0xC0), 0xF8);
  const __m512i high = _mm512_ternarylogic_epi32(_mm512_slli_epi16(top, 4),
                                                 _mm512_srli_epi16(middle, 2), Bytes(0x0F), 0xF8);
  // U+FEFF and U+FFFE are dropped.
  const uint64_t marks =
      (_mm512_cmpeq_epi8_mask(high, Bytes(0xFE)) & _mm512_cmpeq_epi8_mask(low, Bytes(0xFF))) |
      (_mm512_cmpeq_epi8_mask(high, Bytes(0xFF)) & _mm512_cmpeq_epi8_mask(low, Bytes(0xFE)));
  // A sequence ends before each start and at `end`, itself a start or the end of the input.
  const uint64_t keep = ((~cont >> 1) | (uint64_t{1} << 63)) & inside & ~marks;
  const auto keep_0_31 = static_cast<__mmask32>(keep);
  const auto keep_32_63 = static_cast<__mmask32>(keep >> 32);
  const __m512i units_0_31 = _mm512_permutex2var_epi8(low, Indexes(kIndexes.units_0_31), high);
  const __m512i units_32_63 = _mm512_permutex2var_epi8(low, Indexes(kIndexes.units_32_63), high);
  // Compressed in the register, then stored: a compress straight to memory is slow on some.
  const uint32_t count_0_31 = Count(keep_0_31);
  StoreFirstUnits(out, _mm512_maskz_compress_epi16(keep_0_31, units_0_31), count_0_31);
  out += count_0_31;
  const uint32_t count_32_63 = Count(keep_32_63);
  StoreFirstUnits(out, _mm512_maskz_compress_epi16(keep_32_63, units_32_63), count_32_63);
  out += count_32_63;
  return true;
}

}  // namespace

QEL_AVX512 Utf8Outcome Utf8ToUtf16(const uint8_t* source, uint32_t length,
                                   uint16_t* target) noexcept {
  uint32_t position = 0;
  uint16_t* out = target;
  while (position < length) {
    const uint32_t rest = length - position;
    const uint64_t inside = FirstBits(rest);
    const __m512i bytes = LoadBytes(source + position, inside);
    const uint64_t high = _mm512_movepi8_mask(bytes);
    if (high == 0) {
      if (rest >= 64) {
        Widen64(bytes, out);
        position += 64;
        out += 64;
        continue;
      }
      WidenMasked(bytes, inside, out);
      out += rest;
      break;
    }
    const uint64_t cont = _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, Bytes(0xC0)), Bytes(0x80));
    // Within the input, up to its end; else up to the last start, whose sequence may run on; a
    // block with no start after its first byte is a fault.
    uint32_t end = rest;
    if (rest > 64) end = 63 - static_cast<uint32_t>(__builtin_clzll(~cont | 1));
    if (end != 0 && PutBlock(bytes, cont, end, out)) {
      position += end;
      continue;
    }
    const uint32_t stop = rest > 64 ? position + 64 : length;
    const avx2::Stepped step = avx2::StepUntil(source, length, position, stop, out);
    if (!step.going) return avx2::StepToEnd(source, length, step.position, step.out, target);
    position = step.position;
    out = step.out;
  }
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

}  // namespace qel::avx512
