// The SSSE3 kernel: any blend of one- to four-byte UTF-8 sequences in a 16-byte
// block, gathered with byte shuffles, and blocks of eight three-byte sequences;
// the UTF-32 conversion and the widening are the SSE2 kernel's. Its functions
// carry the target attribute themselves, so that the shared SSE2 pieces stay
// safe on processors without SSSE3.

#include "text/utf_transcode_ssse3.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>

#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_sse2_blocks.h"
#include "text/utf_transcode_sse2_target.h"

QEL_SSE2_BEGIN

namespace qel {
namespace ssse3 {
namespace {

using sse2::AtLeast;
using sse2::AtMost;
using sse2::Bytes;
using sse2::Equal;
using sse2::FourByteBlock;
using sse2::Load16;
using sse2::Mask;
using sse2::Store8Units;
using sse2::StoreFirstUnits;
using sse2::Utf8Tail;
using sse2::WidenAsciiBlocks;
using sse2::Words;

// Decodes 24 bytes that are eight three-byte sequences into `units`; false
// otherwise. `low` holds bytes 0 to 15 and `high` bytes 8 to 23.
[[gnu::always_inline]] [[gnu::target("ssse3")]] inline bool ThreeByteBlock(
    __m128i low, __m128i high, __m128i* units) noexcept {
  const __m128i low_shape =
      _mm_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0, 0, 0, 0);
  const __m128i low_form =
      _mm_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, 0, 0, 0, 0);
  const __m128i high_shape =
      _mm_setr_epi8(0, 0, 0, 0, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64);
  const __m128i high_form =
      _mm_setr_epi8(0, 0, 0, 0, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128);
  const __m128i shape = _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(low, low_shape), low_form),
                                      _mm_cmpeq_epi8(_mm_and_si128(high, high_shape), high_form));
  if (Mask(shape) != 0xFFFF) return false;
  // Per unit: its last two bytes (third low, second high), and its lead in the high half.
  const __m128i trail = _mm_or_si128(
      _mm_shuffle_epi8(low,
                       _mm_setr_epi8(2, 1, 5, 4, 8, 7, 11, 10, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(high,
                       _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 6, 5, 9, 8, 12, 11, 15, 14)));
  const __m128i lead = _mm_or_si128(
      _mm_shuffle_epi8(low,
                       _mm_setr_epi8(-1, 0, -1, 3, -1, 6, -1, 9, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(
          high, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 4, -1, 7, -1, 10, -1, 13)));
  const __m128i value =
      _mm_or_si128(_mm_or_si128(_mm_and_si128(trail, Words(0x003F)),
                                _mm_and_si128(_mm_srli_epi16(trail, 2), Words(0x0FC0))),
                   _mm_and_si128(_mm_slli_epi16(lead, 4), Words(0xF000)));
  // Overlong forms fall below U+0800; surrogates and the two marks go to the scalar step.
  const __m128i top = _mm_and_si128(value, Words(0xF800));
  const __m128i refused = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi16(top, _mm_setzero_si128()), _mm_cmpeq_epi16(top, Words(0xD800))),
      _mm_or_si128(_mm_cmpeq_epi16(value, Words(kByteOrderMark)),
                   _mm_cmpeq_epi16(value, Words(kSwappedByteOrderMark))));
  if (Mask(refused) != 0) return false;
  *units = value;
  return true;
}

// The units of the sequences that lie wholly in the first `consumed` bytes of
// a block, those from bytes 0 to 7 and 8 to 15 each packed at the front.
struct MixedBlock {
  __m128i first;
  __m128i second;
  uint32_t first_count;
  uint32_t second_count;
  uint32_t consumed;  // 0 when the block starts with what only the scalar step takes
};

// Keeps the units at the byte positions marked in `keep`, each half packed at its front.
[[gnu::always_inline]] [[gnu::target("ssse3")]] inline MixedBlock Compact(
    __m128i first, __m128i second, uint32_t keep, uint32_t consumed) noexcept {
  const uint32_t first_keep = keep & 0xFF;
  const uint32_t second_keep = keep >> 8;
  return {_mm_shuffle_epi8(first, Load16(kCompact.shuffle[first_keep])),
          _mm_shuffle_epi8(second, Load16(kCompact.shuffle[second_keep])),
          kCompact.count[first_keep], kCompact.count[second_keep], consumed};
}

// Where a faulty block's good part ends: the last sequence start before its first fault.
uint32_t CutBefore(uint32_t fault_bits, uint32_t starts, uint32_t consumed) noexcept {
  const uint32_t first_fault = static_cast<uint32_t>(__builtin_ctz(fault_bits));
  const uint32_t starts_before = starts & ((1u << first_fault) - 1);
  if (starts_before == 0) return 0;
  const uint32_t cut = 31 - static_cast<uint32_t>(__builtin_clz(starts_before));
  return cut < consumed ? cut : consumed;
}

// Decodes the sequences from `at` on up to the first that is cut off by the
// block's end, is a byte-order mark, or is ill-formed. `at` starts a sequence
// and `available` bytes, at least 16, follow it.
//
// Every byte position gets the value of a sequence ending there, and only the
// ends are kept. A fault is marked at a byte after the start of the sequence
// it spoils and before the next start, or for a bad lead byte at the lead:
// that merely leaves one more sequence to the scalar step.
[[gnu::always_inline]] [[gnu::target("ssse3")]] inline MixedBlock DecodeMixed(
    const uint8_t* at, uint32_t available) noexcept {
  const __m128i bytes = Load16(at);
  const __m128i zero = _mm_setzero_si128();
  if (Mask(bytes) == 0) {
    return {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero), 8, 8, 16};
  }
  __m128i units;
  if ((at[0] & 0xF0) == 0xE0 && available >= 24 && ThreeByteBlock(bytes, Load16(at + 8), &units)) {
    return {units, zero, 8, 0, 24};
  }
  // 80 to BF are the only bytes below C0 as signed numbers.
  const __m128i continuation = _mm_cmplt_epi8(bytes, Bytes(0xC0));
  const __m128i lead = AtLeast(bytes, 0xC0);
  const __m128i previous = _mm_slli_si128(bytes, 1);
  const uint32_t starts = ~Mask(continuation) & 0xFFFF;
  // A sequence ends where the next one starts, or at the block's end.
  const uint32_t ends = (starts >> 1) | 0x8000;
  // C0 and C1 start only overlong forms.
  const __m128i bad_lead = Equal(_mm_and_si128(bytes, Bytes(0xFE)), 0xC0);
  const __m128i low = _mm_and_si128(bytes, Bytes(0x7F));
  const __m128i middle = _mm_and_si128(_mm_and_si128(previous, Bytes(0x3F)), continuation);

  if (Mask(AtLeast(bytes, 0xE0)) == 0) {
    // One- and two-byte sequences only.
    const __m128i expected = _mm_slli_si128(lead, 1);
    const uint32_t fault_bits = Mask(_mm_or_si128(_mm_xor_si128(continuation, expected), bad_lead));
    uint32_t consumed = at[15] >= 0xC0 ? 15 : 16;
    if (fault_bits != 0) consumed = CutBefore(fault_bits, starts, consumed);
    const __m128i first = _mm_or_si128(_mm_unpacklo_epi8(low, zero),
                                       _mm_slli_epi16(_mm_unpacklo_epi8(middle, zero), 6));
    const __m128i second = _mm_or_si128(_mm_unpackhi_epi8(low, zero),
                                        _mm_slli_epi16(_mm_unpackhi_epi8(middle, zero), 6));
    return Compact(first, second, ends & ((1u << consumed) - 1), consumed);
  }

  const __m128i lead3 = Equal(_mm_and_si128(bytes, Bytes(0xF0)), 0xE0);
  const __m128i lead4 = AtLeast(bytes, 0xF0);
  const uint32_t lead3_bits = Mask(lead3);
  const uint32_t lead4_bits = Mask(lead4);
  const __m128i second_previous = _mm_slli_si128(bytes, 2);
  const __m128i lead3_two_back = _mm_slli_si128(lead3, 2);
  __m128i expected = _mm_or_si128(_mm_slli_si128(lead, 1), lead3_two_back);
  if (lead4_bits != 0) {
    expected =
        _mm_or_si128(expected, _mm_or_si128(_mm_slli_si128(lead4, 2), _mm_slli_si128(lead4, 3)));
  }
  __m128i fault = _mm_or_si128(_mm_xor_si128(continuation, expected), bad_lead);
  if (lead3_bits != 0) {
    // E0 needs A0 or more next and ED at most 9F; EF BB BF and EF BF BE are the marks.
    const __m128i overlong = _mm_and_si128(Equal(previous, 0xE0), AtMost(bytes, 0x9F));
    const __m128i surrogate = _mm_and_si128(Equal(previous, 0xED), AtLeast(bytes, 0xA0));
    const __m128i bom = _mm_and_si128(Equal(previous, 0xBB), Equal(bytes, 0xBF));
    const __m128i swapped_bom = _mm_and_si128(Equal(previous, 0xBF), Equal(bytes, 0xBE));
    const __m128i mark =
        _mm_and_si128(Equal(second_previous, 0xEF), _mm_or_si128(bom, swapped_bom));
    fault = _mm_or_si128(fault, _mm_or_si128(_mm_or_si128(overlong, surrogate), mark));
  }
  if (lead4_bits != 0) {
    // F0 needs 90 or more next and F4 at most 8F; F5 and above start nothing.
    const __m128i overlong = _mm_and_si128(Equal(previous, 0xF0), AtMost(bytes, 0x8F));
    const __m128i too_big = _mm_and_si128(Equal(previous, 0xF4), AtLeast(bytes, 0x90));
    fault =
        _mm_or_si128(fault, _mm_or_si128(_mm_or_si128(overlong, too_big), AtLeast(bytes, 0xF5)));
  }
  uint32_t consumed = 16;
  if (at[13] >= 0xF0) {
    consumed = 13;
  } else if (at[14] >= 0xE0) {
    consumed = 14;
  } else if (at[15] >= 0xC0) {
    consumed = 15;
  }
  const uint32_t fault_bits = Mask(fault);
  if (fault_bits != 0) consumed = CutBefore(fault_bits, starts, consumed);
  // A four-byte sequence also gives a unit, its high surrogate, at its third byte.
  const uint32_t keep = (ends | (lead4_bits << 2)) & ((1u << consumed) - 1);

  const __m128i top =
      _mm_slli_epi16(_mm_and_si128(_mm_and_si128(second_previous, Bytes(0x0F)), lead3_two_back), 4);
  __m128i first =
      _mm_or_si128(_mm_unpacklo_epi8(low, top), _mm_slli_epi16(_mm_unpacklo_epi8(middle, zero), 6));
  __m128i second =
      _mm_or_si128(_mm_unpackhi_epi8(low, top), _mm_slli_epi16(_mm_unpackhi_epi8(middle, zero), 6));
  if (lead4_bits != 0) {
    // At the third byte: 0xD7C0 plus the lead's 3 bits, the second byte's 6 and 2 of the third.
    const __m128i high_low = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(previous, Bytes(0x3F)), 2),
                                          _mm_and_si128(_mm_srli_epi16(bytes, 4), Bytes(0x03)));
    const __m128i high_top = _mm_and_si128(second_previous, Bytes(0x07));
    const __m128i high_base = Words(kFirstSurrogate - (kFirstSupplementary >> 10));
    const __m128i high_first = _mm_add_epi16(_mm_unpacklo_epi8(high_low, high_top), high_base);
    const __m128i high_second = _mm_add_epi16(_mm_unpackhi_epi8(high_low, high_top), high_base);
    // At the fourth byte: 0xDC00 plus 4 bits of the third byte and 6 of the fourth.
    const __m128i low_trail = _mm_and_si128(bytes, Bytes(0x3F));
    const __m128i low_middle = _mm_and_si128(previous, Bytes(0x0F));
    const __m128i low_base = Words(kLowSurrogateBase);
    const __m128i low_first =
        _mm_or_si128(_mm_or_si128(_mm_unpacklo_epi8(low_trail, zero),
                                  _mm_slli_epi16(_mm_unpacklo_epi8(low_middle, zero), 6)),
                     low_base);
    const __m128i low_second =
        _mm_or_si128(_mm_or_si128(_mm_unpackhi_epi8(low_trail, zero),
                                  _mm_slli_epi16(_mm_unpackhi_epi8(low_middle, zero), 6)),
                     low_base);
    const __m128i at_third = _mm_slli_si128(lead4, 2);
    const __m128i at_fourth = _mm_slli_si128(lead4, 3);
    const auto blend = [](__m128i base, __m128i mask, __m128i with) {
      return _mm_or_si128(_mm_andnot_si128(mask, base), _mm_and_si128(mask, with));
    };
    first = blend(first, _mm_unpacklo_epi8(at_third, at_third), high_first);
    first = blend(first, _mm_unpacklo_epi8(at_fourth, at_fourth), low_first);
    second = blend(second, _mm_unpackhi_epi8(at_third, at_third), high_second);
    second = blend(second, _mm_unpackhi_epi8(at_fourth, at_fourth), low_second);
  }
  return Compact(first, second, keep, consumed);
}

// UTF-8 to UTF-16 through every kind of block; the caller has seen one that is not all ASCII.
[[gnu::noinline]] [[gnu::target("ssse3")]] bool MixedUtf8ToUtf16(Utf8Cursor& cursor) noexcept {
  const uint8_t* const source = cursor.source;
  const uint32_t length = cursor.length;
  uint32_t position = cursor.position;
  uint16_t* out = cursor.out;
  while (length - position >= 16) {
    const uint8_t lead = source[position];
    if (lead < 0x80) {
      WidenAsciiBlocks(source, length, position, out);
      if (length - position < 16) break;
    } else if (lead >= 0xF0) {
      const uint32_t start = position;
      for (; length - position >= 16; position += 16, out += 8) {
        if (!FourByteBlock(Load16(source + position), out)) break;
      }
      if (position != start) continue;
    }
    MixedBlock block = DecodeMixed(source + position, length - position);
    if (block.consumed == 0) {
      if (!Utf8Step(source, length, position, out)) {
        cursor.position = position;
        cursor.out = out;
        return false;
      }
      continue;
    }
    for (;;) {
      const uint32_t next = position + block.consumed;
      MixedBlock following{};
      if (length - next >= 16) following = DecodeMixed(source + next, length - next);
      const uint32_t following_count = following.first_count + following.second_count;
      // A full store leaves up to 8 stray units past the block's own; they
      // are fine only where the next block's units will cover them.
      const uint32_t last_count = block.second_count != 0 ? block.second_count : block.first_count;
      if (following_count + last_count >= 8) {
        Store8Units(out, block.first);
        if (block.second_count != 0) Store8Units(out + block.first_count, block.second);
      } else {
        StoreFirstUnits(out, block.first, block.first_count);
        StoreFirstUnits(out + block.first_count, block.second, block.second_count);
      }
      out += block.first_count + block.second_count;
      position = next;
      // Only ASCII next: the ASCII loop, which writes 16 units, is faster.
      if (following.consumed == 0 || following_count == 16) break;
      block = following;
    }
  }
  cursor.position = position;
  cursor.out = out;
  return Utf8Tail(cursor);
}

// UTF-8 to UTF-16: ASCII at the start and short texts, the most common strings,
// without the setup of the mixed kernel.
bool Utf8ToUtf16(Utf8Cursor& cursor) noexcept {
  const uint8_t* const source = cursor.source;
  const uint32_t length = cursor.length;
  uint32_t position = cursor.position;
  uint16_t* out = cursor.out;
  WidenAsciiBlocks(source, length, position, out);
  cursor.position = position;
  cursor.out = out;
  return length - position >= 16 ? MixedUtf8ToUtf16(cursor) : Utf8Tail(cursor);
}

}  // namespace
}  // namespace ssse3

const TranscodeKernelTable kSsse3Kernels = {
    CursorUtf8Kernel<ssse3::Utf8ToUtf16>,
    sse2::Utf32ToUtf16,
    sse2::WidenAscii,
};

}  // namespace qel

QEL_SSE2_END
