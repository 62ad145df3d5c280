#ifndef QEL_TEXT_UTF_TRANSCODE_AVX2_CHUNK_LOOK_H_
#define QEL_TEXT_UTF_TRANSCODE_AVX2_CHUNK_LOOK_H_

// The AVX2 kernel's look at a chunk of 32 UTF-8 bytes, given the 32 before them: whether every
// sequence in it is well-formed, checked at every byte at once by table look-ups on the nibbles
// of each byte and the one before it, and at every byte the unit of the sequence that would end
// there, for shuffles to gather.

#include <immintrin.h>

#include <cstdint>

#include "text/utf_transcode_avx2_blocks.h"
#include "text/utf_transcode_step.h"

namespace qel::avx2 {

// Per byte: 0xFF where it is a continuation byte, 80 to BF, the only bytes
// below C0 as signed numbers.
QEL_AVX2_INLINE __m256i Continuation(__m256i bytes) noexcept {
  return _mm256_cmpgt_epi8(Bytes(0xC0), bytes);
}

// The faults that a byte and the one before it show. A bit of each class is
// set in all three look-ups, by the high and low nibble of the byte before and
// the high nibble of the byte, only where that pair is ill-formed. The last
// class, two continuations in a row, is right only in the third or fourth byte
// of a sequence, which the caller tells from the bytes further back.
inline constexpr uint8_t kTooShort = 0x01;   // a lead byte, then no continuation
inline constexpr uint8_t kTooLong = 0x02;    // ASCII, then a continuation
inline constexpr uint8_t kOverlong2 = 0x04;  // C0 or C1, then a continuation
inline constexpr uint8_t kOverlong3 = 0x08;  // E0, then 80 to 9F
inline constexpr uint8_t kSurrogate = 0x10;  // ED, then A0 to BF
inline constexpr uint8_t kFourThen8 = 0x20;  // F0 or F5 to FF, then 80 to 8F
inline constexpr uint8_t kFourThen9 = 0x40;  // F4 to FF, then 90 to BF
inline constexpr uint8_t kTwoConts = 0x80;   // a continuation, then another

// A look-up table by nibble, in both halves.
QEL_AVX2_INLINE __m256i Nibbles(uint8_t n0, uint8_t n1, uint8_t n2, uint8_t n3, uint8_t n4,
                                uint8_t n5, uint8_t n6, uint8_t n7, uint8_t n8, uint8_t n9,
                                uint8_t na, uint8_t nb, uint8_t nc, uint8_t nd, uint8_t ne,
                                uint8_t nf) noexcept {
  const auto c = [](uint8_t byte) { return static_cast<char>(byte); };
  return _mm256_setr_epi8(c(n0), c(n1), c(n2), c(n3), c(n4), c(n5), c(n6), c(n7), c(n8), c(n9),
                          c(na), c(nb), c(nc), c(nd), c(ne), c(nf), c(n0), c(n1), c(n2), c(n3),
                          c(n4), c(n5), c(n6), c(n7), c(n8), c(n9), c(na), c(nb), c(nc), c(nd),
                          c(ne), c(nf));
}

// Per byte: nonzero where the sequences up to it are not well-formed. A
// sequence cut off by the chunk's end shows no fault.
QEL_AVX2_INLINE __m256i Faults(__m256i bytes, __m256i previous, __m256i second,
                               __m256i third) noexcept {
  constexpr uint8_t kAscii = kTooLong;
  constexpr uint8_t kAnyLow = kTooShort | kTooLong | kTwoConts;
  constexpr uint8_t kNotCont = kTooShort;
  constexpr uint8_t kCont = kTooLong | kOverlong2 | kTwoConts;
  // Byte 1 is the one before, byte 2 the byte; each position the pattern it covers.
  const __m256i by_high_before =
      Nibbles(kAscii,                  // 0000____ ________ <ASCII in byte 1>
              kAscii,                  // 0001____ ________ <ASCII in byte 1>
              kAscii,                  // 0010____ ________ <ASCII in byte 1>
              kAscii,                  // 0011____ ________ <ASCII in byte 1>
              kAscii,                  // 0100____ ________ <ASCII in byte 1>
              kAscii,                  // 0101____ ________ <ASCII in byte 1>
              kAscii,                  // 0110____ ________ <ASCII in byte 1>
              kAscii,                  // 0111____ ________ <ASCII in byte 1>
              kTwoConts,               // 1000____ ________ <continuation in byte 1>
              kTwoConts,               // 1001____ ________ <continuation in byte 1>
              kTwoConts,               // 1010____ ________ <continuation in byte 1>
              kTwoConts,               // 1011____ ________ <continuation in byte 1>
              kTooShort | kOverlong2,  // 1100____ ________ <two byte lead in byte 1, C0 to CF>
              kTooShort,               // 1101____ ________ <two byte lead in byte 1, D0 to DF>
              kTooShort | kOverlong3 | kSurrogate,  // 1110____ ________ <three byte lead in byte 1>
              kTooShort | kFourThen8 | kFourThen9);  // 1111____ ________ <F0 to FF in byte 1>
  constexpr uint8_t kFiveUp = kAnyLow | kFourThen8 | kFourThen9;
  const __m256i by_low_before = Nibbles(
      kAnyLow | kOverlong2 | kOverlong3 | kFourThen8,  // ____0000 ________ <C0, E0 or F0 in byte 1>
      kAnyLow | kOverlong2,                            // ____0001 ________ <C1 in byte 1>
      kAnyLow,                                         // ____0010 ________
      kAnyLow,                                         // ____0011 ________
      kAnyLow | kFourThen9,                            // ____0100 ________ <F4 in byte 1>
      kFiveUp,                                         // ____0101 ________ <F5 in byte 1>
      kFiveUp,                                         // ____0110 ________ <F6 in byte 1>
      kFiveUp,                                         // ____0111 ________ <F7 in byte 1>
      kFiveUp,                                         // ____1000 ________ <F8 in byte 1>
      kFiveUp,                                         // ____1001 ________ <F9 in byte 1>
      kFiveUp,                                         // ____1010 ________ <FA in byte 1>
      kFiveUp,                                         // ____1011 ________ <FB in byte 1>
      kFiveUp,                                         // ____1100 ________ <FC in byte 1>
      kFiveUp | kSurrogate,                            // ____1101 ________ <ED or FD in byte 1>
      kFiveUp,                                         // ____1110 ________ <FE in byte 1>
      kFiveUp);                                        // ____1111 ________ <FF in byte 1>
  const __m256i by_high =
      Nibbles(kNotCont,                         // ________ 0000____ <ASCII in byte 2>
              kNotCont,                         // ________ 0001____ <ASCII in byte 2>
              kNotCont,                         // ________ 0010____ <ASCII in byte 2>
              kNotCont,                         // ________ 0011____ <ASCII in byte 2>
              kNotCont,                         // ________ 0100____ <ASCII in byte 2>
              kNotCont,                         // ________ 0101____ <ASCII in byte 2>
              kNotCont,                         // ________ 0110____ <ASCII in byte 2>
              kNotCont,                         // ________ 0111____ <ASCII in byte 2>
              kCont | kOverlong3 | kFourThen8,  // ________ 1000____ <80 to 8F in byte 2>
              kCont | kOverlong3 | kFourThen9,  // ________ 1001____ <90 to 9F in byte 2>
              kCont | kSurrogate | kFourThen9,  // ________ 1010____ <A0 to AF in byte 2>
              kCont | kSurrogate | kFourThen9,  // ________ 1011____ <B0 to BF in byte 2>
              kNotCont,                         // ________ 1100____ <lead in byte 2>
              kNotCont,                         // ________ 1101____ <lead in byte 2>
              kNotCont,                         // ________ 1110____ <lead in byte 2>
              kNotCont);                        // ________ 1111____ <lead in byte 2>
  const __m256i low_nibble = Bytes(0x0F);
  const __m256i pair = _mm256_and_si256(
      _mm256_and_si256(
          _mm256_shuffle_epi8(by_high_before,
                              _mm256_and_si256(_mm256_srli_epi16(previous, 4), low_nibble)),
          _mm256_shuffle_epi8(by_low_before, _mm256_and_si256(previous, low_nibble))),
      _mm256_shuffle_epi8(by_high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), low_nibble)));
  // Bit 7 where an E0 to FF lead stands two back or an F0 to FF lead three back.
  const __m256i must_continue = _mm256_and_si256(
      _mm256_or_si256(_mm256_subs_epu8(second, Bytes(0x60)), _mm256_subs_epu8(third, Bytes(0x70))),
      Bytes(0x80));
  return _mm256_xor_si256(pair, must_continue);
}

enum class ChunkKind {
  kAscii,
  kClean,     // no fault and no mark
  kForSteps,  // a fault, or a unit that may be U+FEFF or U+FFFE: the scalar step decides
};

// What one look at 32 bytes tells, given the 32 before them, and at every byte
// the unit of the sequence that would end there.
struct Chunk {
  __m256i bytes;
  __m256i even_units;  // of bytes 0-7 and 16-23
  __m256i odd_units;   // of bytes 8-15 and 24-31
  uint32_t starts;     // bit i: byte i is no continuation byte
  uint32_t thirds;     // bit i: byte i is the third of a four-byte sequence, with a unit too
  ChunkKind kind;
  bool open_end;        // its last sequence runs on past it
  bool three_byte_run;  // eleven three-byte sequences from its first byte on
};

// Per byte: 0xFF where it is F0 or above, a four-byte lead or worse.
QEL_AVX2_INLINE __m256i FourByteLead(__m256i bytes) noexcept {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, Bytes(0xF0)), bytes);
}

// `units` with the high surrogates put in at `third_lanes` and the low ones at
// `fourth_lanes`, from what a three-byte reading gave there.
QEL_AVX2_INLINE __m256i SurrogatePairs(__m256i units, __m256i third_lanes,
                                       __m256i fourth_lanes) noexcept {
  const __m256i high_surrogate = _mm256_add_epi16(
      _mm256_srli_epi16(units, 4), Words(kFirstSurrogate - (kFirstSupplementary >> 10)));
  const __m256i low_surrogate =
      _mm256_or_si256(_mm256_and_si256(units, Words(0x3FF)), Words(kLowSurrogateBase));
  return _mm256_blendv_epi8(_mm256_blendv_epi8(units, high_surrogate, third_lanes), low_surrogate,
                            fourth_lanes);
}

QEL_AVX2_INLINE Chunk Look(__m256i bytes, __m256i before) noexcept {
  const __m256i zero = _mm256_setzero_si256();
  const uint32_t high_bits = Mask(bytes);
  if (high_bits == 0) return {bytes, zero, zero, ~0u, 0, ChunkKind::kAscii, false, false};
  const Chunk for_steps = {bytes, zero, zero, 0, 0, ChunkKind::kForSteps, false, false};
  // Each byte with the one, two and three places before it.
  const __m256i back = _mm256_permute2x128_si256(before, bytes, 0x21);
  const __m256i previous = _mm256_alignr_epi8(bytes, back, 15);
  const __m256i second = _mm256_alignr_epi8(bytes, back, 14);
  const __m256i continuation = Continuation(bytes);
  const uint32_t starts = ~Mask(continuation);
  const uint32_t leads = starts & high_bits;
  // The last byte gives the low 6 bits, or 7 as ASCII, and the one before the next 6.
  const __m256i low = _mm256_or_si256(
      _mm256_and_si256(bytes, Bytes(0x7F)),
      _mm256_and_si256(continuation,
                       _mm256_and_si256(_mm256_slli_epi16(previous, 6), Bytes(0xC0))));
  const __m256i third = _mm256_alignr_epi8(bytes, back, 13);
  if (NoneSet(_mm256_or_si256(_mm256_subs_epu8(_mm256_max_epu8(bytes, second), Bytes(0xDF)),
                              _mm256_subs_epu8(third, Bytes(0xEF))))) {
    // One- and two-byte sequences, with no longer one from before running in: a
    // continuation just after each lead, which is not C0 or C1, checked where
    // the continuation stands; flipping bit 6 makes the leads continuations.
    const __m256i after_lead = Continuation(_mm256_xor_si256(previous, Bytes(0x40)));
    const __m256i overlong = Equal(_mm256_and_si256(previous, Bytes(0xFE)), 0xC0);
    if (!NoneSet(_mm256_or_si256(_mm256_xor_si256(continuation, after_lead), overlong))) {
      return for_steps;
    }
    const __m256i high = _mm256_and_si256(
        continuation, _mm256_srli_epi16(_mm256_and_si256(previous, Bytes(0x1C)), 2));
    return {bytes,
            _mm256_unpacklo_epi8(low, high),
            _mm256_unpackhi_epi8(low, high),
            starts,
            0,
            ChunkKind::kClean,
            (leads >> 31) != 0,
            false};
  }
  if (!NoneSet(Faults(bytes, previous, second, third))) return for_steps;
  // A lead two back gives the top 4 bits.
  const __m256i high = _mm256_and_si256(
      continuation, _mm256_or_si256(_mm256_srli_epi16(_mm256_and_si256(previous, Bytes(0x3C)), 2),
                                    _mm256_and_si256(Continuation(previous),
                                                     _mm256_and_si256(_mm256_slli_epi16(second, 4),
                                                                      Bytes(0xF0)))));
  __m256i even_units = _mm256_unpacklo_epi8(low, high);
  __m256i odd_units = _mm256_unpackhi_epi8(low, high);
  uint32_t thirds = 0;
  uint32_t fourths = 0;
  if (!NoneSet(_mm256_subs_epu8(_mm256_max_epu8(bytes, third), Bytes(0xEF)))) {
    // A four-byte sequence read as three bytes from its lead, v >> 4 with v the
    // code point, gives the high surrogate, and as three bytes from its second
    // the low one's 10 bits.
    const __m256i at_third = FourByteLead(second);
    const __m256i at_fourth = FourByteLead(third);
    even_units = SurrogatePairs(even_units, _mm256_unpacklo_epi8(at_third, at_third),
                                _mm256_unpacklo_epi8(at_fourth, at_fourth));
    odd_units = SurrogatePairs(odd_units, _mm256_unpackhi_epi8(at_third, at_third),
                               _mm256_unpackhi_epi8(at_fourth, at_fourth));
    thirds = Mask(at_third);
    fourths = Mask(at_fourth);
  }
  // U+FEFF and U+FFFE, and with them the rare U+FEFE, go to the steps: a unit whose low and high
  // bytes AND to FE, at an end. U+FFFF ANDs to FF and is converted here, as the steps would. The
  // last byte counts as an end, since what runs on past it is a fault.
  const __m256i mark = Equal(_mm256_and_si256(low, high), 0xFE);
  if ((Mask(mark) & ((starts >> 1) | 0x80000000u) & ~fourths) != 0) return for_steps;
  // Bits 5 and 4 of a lead mark E0 and F0 and above.
  const uint32_t three_up_leads = leads & Mask(_mm256_slli_epi16(bytes, 2));
  const uint32_t four_up_leads = leads & Mask(_mm256_slli_epi16(bytes, 3));
  constexpr uint32_t kEveryThird = 0x49249249;
  return {bytes,
          even_units,
          odd_units,
          starts,
          thirds,
          ChunkKind::kClean,
          ((leads >> 31) | ((three_up_leads >> 30) & 1) | ((four_up_leads >> 29) & 1)) != 0,
          starts == kEveryThird && three_up_leads == kEveryThird};
}

}  // namespace qel::avx2

#endif  // QEL_TEXT_UTF_TRANSCODE_AVX2_CHUNK_LOOK_H_
