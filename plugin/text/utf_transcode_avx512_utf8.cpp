// The AVX-512 kernel's UTF-8. ASCII goes 64 bytes a block, the last 64 or fewer of a longer text
// loaded and stored under a mask, so that they need neither a scalar tail nor a read past the end.
// A block of 32 to 64 bytes with more than four not ASCII, a text's last, is checked whole by
// masks of its leads and continuation bytes where it holds one- to three-byte sequences, the unit
// of the sequence that would end at each byte is computed from the byte and the two before it,
// and the units at sequence ends are compressed in the register, then stored under a mask; such a
// block with a four-byte sequence or a fault goes to the steps. The AVX2 kernel takes the rest:
// its chunks from the first block of a longer text that is not ASCII, its short texts the others.

// GCC 12's AVX-512 intrinsics pass an undefined register as the source of lanes they never keep,
// which its flow analysis takes for a use of an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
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
QEL_AVX512_INLINE bool PutBlock(__m512i bytes, __mmask64 cont, uint32_t end,
                                uint16_t*& out) noexcept {
  const __mmask64 inside = FirstBits(end);
  const __mmask64 leads2 =
      _mm512_mask_cmpeq_epi8_mask(inside, _mm512_and_si512(bytes, Bytes(0xE0)), Bytes(0xC0));
  const __mmask64 leads3 =
      _mm512_mask_cmpeq_epi8_mask(inside, _mm512_and_si512(bytes, Bytes(0xF0)), Bytes(0xE0));
  // The continuation bytes the leads announce must be those inside, and none at `end` or past
  // the block.
  const __mmask64 announced =
      _kor_mask64(_kshiftli_mask64(_kor_mask64(leads2, leads3), 1), _kshiftli_mask64(leads3, 2));
  const __mmask64 past_block =
      _kor_mask64(_kshiftri_mask64(leads2, 63), _kshiftri_mask64(leads3, 62));
  // C0 and C1 start only overlong forms; from F0 on, four-byte sequences and bytes never used.
  const __mmask64 bad_leads = _kor_mask64(_mm512_mask_cmplt_epu8_mask(leads2, bytes, Bytes(0xC2)),
                                          _mm512_mask_cmpge_epu8_mask(inside, bytes, Bytes(0xF0)));
  // E0 then below A0 is overlong, ED then above 9F a surrogate.
  const __m512i after = _mm512_permutexvar_epi8(Indexes(kIndexes.after), bytes);
  const __mmask64 bad_seconds =
      _kor_mask64(_mm512_mask_cmplt_epu8_mask(
                      _mm512_mask_cmpeq_epi8_mask(leads3, bytes, Bytes(0xE0)), after, Bytes(0xA0)),
                  _mm512_mask_cmpgt_epu8_mask(
                      _mm512_mask_cmpeq_epi8_mask(leads3, bytes, Bytes(0xED)), after, Bytes(0x9F)));
  const __mmask64 bad =
      _kor_mask64(_kor_mask64(_kxor_mask64(announced, _kand_mask64(cont, inside)), past_block),
                  _kor_mask64(bad_leads, bad_seconds));
  if (_kortestz_mask64_u8(bad, bad) == 0) return false;
  // The unit of the sequence ending at each byte: its low six or seven bits, six or five of the
  // byte before where this is a continuation byte, four of the one before that where both are.
  const __mmask64 cont_before = _kshiftli_mask64(cont, 1);
  const __m512i before = _mm512_permutexvar_epi8(Indexes(kIndexes.before), bytes);
  const __m512i two_before = _mm512_permutexvar_epi8(Indexes(kIndexes.two_before), bytes);
  const __m512i middle = _mm512_maskz_mov_epi8(
      cont,
      _mm512_and_si512(before, _mm512_mask_blend_epi8(cont_before, Bytes(0x1F), Bytes(0x3F))));
  const __m512i top = _mm512_maskz_mov_epi8(_kand_mask64(cont, cont_before),
                                            _mm512_and_si512(two_before, Bytes(0x0F)));
  // The shifts work on 16-bit lanes: the masks keep the bits that stay within each byte.
  const __m512i low = _mm512_ternarylogic_epi32(_mm512_and_si512(bytes, Bytes(0x7F)),
                                                _mm512_slli_epi16(middle, 6), Bytes(0xC0), 0xF8);
  const __m512i high = _mm512_ternarylogic_epi32(_mm512_slli_epi16(top, 4),
                                                 _mm512_srli_epi16(middle, 2), Bytes(0x0F), 0xF8);
  // U+FEFF and U+FFFE are dropped.
  const __mmask64 marks = _kor_mask64(
      _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(high, Bytes(0xFE)), low, Bytes(0xFF)),
      _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(high, Bytes(0xFF)), low, Bytes(0xFE)));
  // A sequence ends before each start and at `end`, itself a start or the end of the input.
  const __mmask64 ends =
      _kor_mask64(_kshiftri_mask64(_knot_mask64(cont), 1), _cvtu64_mask64(uint64_t{1} << 63));
  const __mmask64 keep = _kandn_mask64(marks, _kand_mask64(ends, inside));
  const auto keep_0_31 = static_cast<__mmask32>(keep);
  const auto keep_32_63 = static_cast<__mmask32>(_kshiftri_mask64(keep, 32));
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

QEL_AVX512_INLINE __mmask64 ContinuationBytes(__m512i bytes) noexcept {
  return _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, Bytes(0xC0)), Bytes(0x80));
}

// How many units from `out` on end just before a 64-byte boundary: stores that cross no cache
// line are faster.
inline uint32_t UnitsToAlignment(const uint16_t* out) noexcept {
  return static_cast<uint32_t>((64 - (reinterpret_cast<uintptr_t>(out) & 63)) & 63) / 2;
}

// Bit i set where byte i of the 32 at `at` is not ASCII.
QEL_AVX512_INLINE uint32_t Mask256(const uint8_t* at) noexcept {
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))));
}

// Where the AVX2 kernel's `convert` took the `rest` bytes from `position` on, its units at `out`.
template <Utf8Outcome (*convert)(const uint8_t*, uint32_t, uint16_t*) noexcept>
QEL_AVX512_INLINE Utf8Outcome ConvertRestByAvx2(const uint8_t* source, uint32_t position,
                                                uint32_t rest, uint16_t* out,
                                                const uint16_t* target) noexcept {
  const Utf8Outcome done = convert(source + position, rest, out);
  const uint32_t stop = StopOf(done);
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target) + UnitsOf(done),
                         stop == 0 ? 0 : position + stop);
}

// Converts the last 32 to 64 bytes, from `position` on, where more than four are not ASCII: as
// one masked block, or by the steps where it cannot. Loads them anew: a register passed would
// make the caller align its stack.
[[gnu::noinline]] QEL_AVX512 Utf8Outcome ConvertDenseBlock(const uint8_t* source, uint32_t length,
                                                           uint32_t position, uint16_t* out,
                                                           uint16_t* target) noexcept {
  const uint32_t rest = length - position;
  const __m512i bytes = LoadBytes(source + position, FirstBits(rest));
  if (!PutBlock(bytes, ContinuationBytes(bytes), rest, out)) {
    return avx2::StepToEnd(source, length, position, out, target);
  }
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

// Converts the last bytes, 1 to 64, from `position` on, with `out` the unit there: ASCII widened
// under a mask, more than four bytes not ASCII among 32 or more as the masked block, the others by
// the AVX2 kernel's short texts.
QEL_AVX512_INLINE Utf8Outcome ConvertLast(const uint8_t* source, uint32_t length, uint32_t position,
                                          uint16_t* out, uint16_t* target) noexcept {
  const uint32_t rest = length - position;
  const __mmask64 inside = FirstBits(rest);
  const __m512i bytes = LoadBytes(source + position, inside);
  const uint64_t high = _cvtmask64_u64(_mm512_movepi8_mask(bytes));
  if (high == 0) {
    WidenMasked(bytes, inside, out);
    out += rest;
    *out = 0;
    return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
  }
  if (rest < 32 || Count(high) <= 4) {
    return ConvertRestByAvx2<avx2::Utf8ToUtf16>(source, position, rest, out, target);
  }
  return ConvertDenseBlock(source, length, position, out, target);
}

// Converts more than 64 bytes: ASCII 64 a block, then the last bytes; from the first block that
// is not ASCII on, the AVX2 kernel's chunks.
[[gnu::noinline]] QEL_AVX512 Utf8Outcome ConvertLong(const uint8_t* source, uint32_t length,
                                                     uint16_t* target) noexcept {
  uint32_t position = 0;
  uint16_t* out = target;
  while (length - position > 64) {
    const __m512i bytes = _mm512_loadu_si512(source + position);
    if (_mm512_movepi8_mask(bytes) != 0) {
      return ConvertRestByAvx2<avx2::ConvertChunks>(source, position, length - position, out,
                                                    target);
    }
    Widen64(bytes, out);
    // In a long run, once to where the stores cross no cache line.
    const uint32_t head = length - position >= 256 ? UnitsToAlignment(out) : 0;
    const uint32_t advance = head == 0 ? 64 : head;
    position += advance;
    out += advance;
  }
  return ConvertLast(source, length, position, out, target);
}

}  // namespace

// Texts of 64 bytes or fewer are the AVX2 kernel's, but for the denser ones of 32 or more: there
// this kernel's masked block is faster, while elsewhere the mask costs more than the AVX2 kernel's
// plain loads, and its block, checked by mask registers, takes longer than the AVX2 kernel's short
// texts on processors that run few mask operations at once.
QEL_AVX512 Utf8Outcome Utf8ToUtf16(const uint8_t* source, uint32_t length,
                                   uint16_t* target) noexcept {
  if (length > 64) return ConvertLong(source, length, target);
  if (length >= 32) {
    const uint32_t first = Mask256(source);
    const uint64_t high = first | (uint64_t{Mask256(source + length - 32)} << (length - 32));
    if (Count(high) > 4) return ConvertDenseBlock(source, length, 0, target, target);
  }
  return avx2::Utf8ToUtf16(source, length, target);
}

}  // namespace qel::avx512
