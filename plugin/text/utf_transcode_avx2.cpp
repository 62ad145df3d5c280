// The AVX2 kernel. UTF-8 goes in 32-byte chunks, each read with the 32 bytes
// before it: every byte's well-formedness is checked at once, by table
// look-ups on the nibbles of each byte and the one before it, and the unit of
// the sequence that would end at every byte is computed there; byte shuffles
// indexed by the mask of sequence ends then gather the units, so that any blend
// of sequences costs the same. ASCII goes 64 bytes at a time and runs of
// three-byte sequences 48 at a time. UTF-32 goes 32 BMP values at a time,
// packed without sign, or 8 supplementary ones. Every function carries the
// target attribute itself, so that the shared SSE2 pieces the compiler keeps
// copies of still run on any x86-64.

#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_sse2_blocks.h"
#include "text/utf_transcode_ssse3.h"

#if defined(__SSE2__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Code for processors where ProcessorHasAvx2(); nothing else calls it. The
// small pieces are always inlined, so that their constants stay in registers.
#define QEL_AVX2 [[gnu::target("avx2,bmi,bmi2,popcnt")]]
#define QEL_AVX2_INLINE [[gnu::target("avx2,bmi,bmi2,popcnt"), gnu::always_inline]] inline

namespace qel {
namespace avx2 {
namespace {

using sse2::Load16;
using sse2::StoreFirstUnits;

QEL_AVX2_INLINE __m256i Load32(const void* at) noexcept {
  return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

QEL_AVX2_INLINE void Store32(void* at, __m256i lanes) noexcept {
  _mm256_storeu_si256(static_cast<__m256i*>(at), lanes);
}

QEL_AVX2_INLINE void Store16(void* at, __m128i lanes) noexcept {
  _mm_storeu_si128(static_cast<__m128i*>(at), lanes);
}

QEL_AVX2_INLINE __m256i Bytes(uint8_t byte) noexcept {
  return _mm256_set1_epi8(static_cast<char>(byte));
}

QEL_AVX2_INLINE __m256i Words(uint16_t word) noexcept {
  return _mm256_set1_epi16(static_cast<int16_t>(word));
}

QEL_AVX2_INLINE __m256i Dwords(uint32_t dword) noexcept {
  return _mm256_set1_epi32(static_cast<int32_t>(dword));
}

QEL_AVX2_INLINE __m256i Equal(__m256i lanes, uint8_t byte) noexcept {
  return _mm256_cmpeq_epi8(lanes, Bytes(byte));
}

QEL_AVX2_INLINE uint32_t Mask(__m256i lanes) noexcept {
  return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
}

QEL_AVX2_INLINE bool NoneSet(__m256i lanes) noexcept {
  return _mm256_testz_si256(lanes, lanes) != 0;
}

QEL_AVX2_INLINE uint32_t Count(uint32_t bits) noexcept {
  return static_cast<uint32_t>(__builtin_popcount(bits));
}

// ASCII widening.

QEL_AVX2_INLINE void Widen16(const uint8_t* bytes, uint16_t* units) noexcept {
  Store32(units, _mm256_cvtepu8_epi16(Load16(bytes)));
}

QEL_AVX2_INLINE void Widen8(const uint8_t* bytes, uint16_t* units) noexcept {
  Store16(units, _mm_cvtepu8_epi16(_mm_loadl_epi64(
                     static_cast<const __m128i*>(static_cast<const void*>(bytes)))));
}

QEL_AVX2_INLINE __m128i Load4(const uint8_t* bytes) noexcept {
  int32_t four = 0;
  std::memcpy(&four, bytes, sizeof four);
  return _mm_cvtsi32_si128(four);
}

QEL_AVX2_INLINE __m128i Load2(const uint8_t* bytes) noexcept {
  uint16_t two = 0;
  std::memcpy(&two, bytes, sizeof two);
  return _mm_cvtsi32_si128(two);
}

QEL_AVX2_INLINE void Widen4(const uint8_t* bytes, uint16_t* units) noexcept {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(units), _mm_cvtepu8_epi16(Load4(bytes)));
}

// Zero-extends `count` bytes, at most 64, in pieces that overlap rather than
// reach past either end.
QEL_AVX2_INLINE void WidenShort(const uint8_t* bytes, uint32_t count, uint16_t* units) noexcept {
  if (count >= 32) {
    Widen16(bytes, units);
    Widen16(bytes + 16, units + 16);
    Widen16(bytes + count - 32, units + count - 32);
    Widen16(bytes + count - 16, units + count - 16);
  } else if (count >= 16) {
    Widen16(bytes, units);
    Widen16(bytes + count - 16, units + count - 16);
  } else if (count >= 8) {
    Widen8(bytes, units);
    Widen8(bytes + count - 8, units + count - 8);
  } else if (count >= 4) {
    Widen4(bytes, units);
    Widen4(bytes + count - 4, units + count - 4);
  } else if (count >= 2) {
    const uint32_t first = bytes[0] | (uint32_t{bytes[1]} << 16);
    const uint32_t last = bytes[count - 2] | (uint32_t{bytes[count - 1]} << 16);
    std::memcpy(units, &first, sizeof first);
    std::memcpy(units + count - 2, &last, sizeof last);
  } else if (count == 1) {
    units[0] = bytes[0];
  }
}

// Copies `count` units, at most 32, in pieces that overlap rather than reach
// past either end.
QEL_AVX2_INLINE void CopyShortUnits(const uint16_t* from, uint32_t count, uint16_t* to) noexcept {
  if (count >= 16) {
    const __m256i first = Load32(from);
    const __m256i last = Load32(from + count - 16);
    Store32(to, first);
    Store32(to + count - 16, last);
  } else if (count >= 8) {
    const __m128i first = Load16(from);
    const __m128i last = Load16(from + count - 8);
    Store16(to, first);
    Store16(to + count - 8, last);
  } else if (count >= 4) {
    uint64_t first = 0;
    uint64_t last = 0;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + count - 4, sizeof last);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + count - 4, &last, sizeof last);
  } else {
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

// Bit i set where byte i of the `count` at `at`, 32 to 64, is not ASCII; reads
// no other byte.
QEL_AVX2_INLINE uint64_t HighBits(const uint8_t* at, uint32_t count) noexcept {
  const uint64_t last = Mask(Load32(at + count - 32));
  return Mask(Load32(at)) | (last << (count - 32));
}

QEL_AVX2 void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
  if (count < 32) {
    WidenShort(bytes, static_cast<uint32_t>(count), units);
    return;
  }
  uint64_t i = 0;
  for (; count - i >= 32; i += 32) {
    Widen16(bytes + i, units + i);
    Widen16(bytes + i + 16, units + i + 16);
  }
  if (i != count) {
    Widen16(bytes + count - 32, units + count - 32);
    Widen16(bytes + count - 16, units + count - 16);
  }
}

// How many units from `out` on end just before a 32-byte boundary: stores that
// cross no cache line are faster.
inline uint32_t UnitsToAlignment(const uint16_t* out) noexcept {
  return static_cast<uint32_t>((32 - (reinterpret_cast<uintptr_t>(out) & 31)) & 31) / 2;
}

// Widens ASCII 64 bytes at a time, then 32, up to the first 32 that hold
// another byte or the last whole 32.
QEL_AVX2_INLINE void WidenAsciiRun(const uint8_t* source, uint32_t length, uint32_t& position,
                                   uint16_t*& out) noexcept {
  if (length - position >= 128 && _mm_movemask_epi8(Load16(source + position)) == 0) {
    Widen16(source + position, out);
    const uint32_t head = UnitsToAlignment(out);
    position += head;
    out += head;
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

// UTF-8 chunks.

// Indexed by the count of bytes, 1 to 15: the shuffle that makes those bytes,
// loaded as a first and a last piece of the largest power of two not above the
// count, into a block of them followed by zeros.
struct ShortTable {
  uint8_t gather[16][16];
  uint8_t upper[16][16];  // by count - 16: the bytes after the first 16, from the last 16
};

constexpr ShortTable MakeShortTable() {
  ShortTable table{};
  for (size_t count = 1; count < 16; ++count) {
    size_t piece = 8;
    while (piece > count) piece /= 2;
    for (size_t j = 0; j < 16; ++j) {
      if (j < piece) {
        table.gather[count][j] = static_cast<uint8_t>(j);
      } else if (j < count) {
        table.gather[count][j] = static_cast<uint8_t>(j + 2 * piece - count);
      } else {
        table.gather[count][j] = 0x80;
      }
    }
  }
  for (size_t rest = 0; rest < 16; ++rest) {
    for (size_t j = 0; j < 16; ++j) {
      table.upper[rest][j] = static_cast<uint8_t>(j < rest ? j + 16 - rest : 0x80);
    }
  }
  return table;
}

alignas(16) constexpr ShortTable kShort = MakeShortTable();

// The `count` bytes at `at`, 1 to 31, followed by zeros; reads no other byte.
QEL_AVX2_INLINE __m256i LoadShort(const uint8_t* at, uint32_t count) noexcept {
  if (count >= 16) {
    const __m128i last =
        _mm_shuffle_epi8(Load16(at + count - 16), Load16(kShort.upper[count - 16]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(at)), last, 1);
  }
  __m128i pieces;
  if (count >= 8) {
    pieces = _mm_unpacklo_epi64(
        _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(at))),
        _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(at + count - 8))));
  } else if (count >= 4) {
    pieces = _mm_unpacklo_epi32(Load4(at), Load4(at + count - 4));
  } else if (count >= 2) {
    pieces = _mm_unpacklo_epi16(Load2(at), Load2(at + count - 2));
  } else {
    pieces = _mm_cvtsi32_si128(at[0]);
  }
  return _mm256_zextsi128_si256(_mm_shuffle_epi8(pieces, Load16(kShort.gather[count])));
}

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
constexpr uint8_t kTooShort = 0x01;   // a lead byte, then no continuation
constexpr uint8_t kTooLong = 0x02;    // ASCII, then a continuation
constexpr uint8_t kOverlong2 = 0x04;  // C0 or C1, then a continuation
constexpr uint8_t kOverlong3 = 0x08;  // E0, then 80 to 9F
constexpr uint8_t kSurrogate = 0x10;  // ED, then A0 to BF
constexpr uint8_t kFourThen8 = 0x20;  // F0 or F5 to FF, then 80 to 8F
constexpr uint8_t kFourThen9 = 0x40;  // F4 to FF, then 90 to BF
constexpr uint8_t kTwoConts = 0x80;   // a continuation, then another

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
  const __m256i by_high_before =
      Nibbles(kAscii, kAscii, kAscii, kAscii, kAscii, kAscii, kAscii, kAscii, kTwoConts, kTwoConts,
              kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
              kTooShort | kOverlong3 | kSurrogate, kTooShort | kFourThen8 | kFourThen9);
  constexpr uint8_t kFiveUp = kAnyLow | kFourThen8 | kFourThen9;
  const __m256i by_low_before =
      Nibbles(kAnyLow | kOverlong2 | kOverlong3 | kFourThen8, kAnyLow | kOverlong2, kAnyLow,
              kAnyLow, kAnyLow | kFourThen9, kFiveUp, kFiveUp, kFiveUp, kFiveUp, kFiveUp, kFiveUp,
              kFiveUp, kFiveUp, kFiveUp | kSurrogate, kFiveUp, kFiveUp);
  const __m256i by_high =
      Nibbles(kNotCont, kNotCont, kNotCont, kNotCont, kNotCont, kNotCont, kNotCont, kNotCont,
              kCont | kOverlong3 | kFourThen8, kCont | kOverlong3 | kFourThen9,
              kCont | kSurrogate | kFourThen9, kCont | kSurrogate | kFourThen9, kNotCont, kNotCont,
              kNotCont, kNotCont);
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
  kForSteps,  // a fault, U+FEFF or U+FFFE, which only the scalar step takes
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
  // U+FEFF and U+FFFE, and with them the rare U+FEFE and U+FFFF: the low and
  // high bytes each FE or FF, at an end; the last byte counts as one, since
  // what runs on past it is a fault.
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
  const uint32_t e0 = keep & 0xFF;
  const uint32_t e1 = (keep >> 8) & 0xFF;
  const uint32_t e2 = (keep >> 16) & 0xFF;
  const uint32_t e3 = keep >> 24;
  const __m256i even = _mm256_shuffle_epi8(chunk.even_units, Gather(e0, e2));
  const __m256i odd = _mm256_shuffle_epi8(chunk.odd_units, Gather(e1, e3));
  const __m128i part0 = _mm256_castsi256_si128(even);
  const __m128i part1 = _mm256_castsi256_si128(odd);
  const __m128i part2 = _mm256_extracti128_si256(even, 1);
  const __m128i part3 = _mm256_extracti128_si256(odd, 1);
  const uint32_t n0 = Count(e0);
  const uint32_t n1 = Count(e1);
  const uint32_t n2 = Count(e2);
  const uint32_t n3 = Count(e3);
  if (!exact) {
    // Each store's stray units lie where the next one writes.
    Store16(out, part0);
    Store16(out + n0, part1);
    Store16(out + n0 + n1, part2);
    Store16(out + n0 + n1 + n2, part3);
    return out + n0 + n1 + n2 + n3;
  }
  uint16_t* const end = out + n0 + n1 + n2 + n3;
  PutPart(part0, n0, end, out);
  PutPart(part1, n1, end, out);
  if ((keep >> 16) == 0) return out;
  PutPart(part2, n2, end, out);
  PutPart(part3, n3, end, out);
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
    const uint32_t e0 = keep & 0xFF;
    const uint32_t e1 = keep >> 8;
    Store16(staged, _mm_shuffle_epi8(_mm256_castsi256_si128(chunk.even_units),
                                     Load16(ssse3::kCompact.shuffle[e0])));
    Store16(staged + Count(e0), _mm_shuffle_epi8(_mm256_castsi256_si128(chunk.odd_units),
                                                 Load16(ssse3::kCompact.shuffle[e1])));
    units = Count(keep);
  } else {
    units = static_cast<uint32_t>(Put(chunk, keep, false, staged) - staged);
  }
  CopyShortUnits(staged, units, out);
  out += units;
  return true;
}

// Steps from `position` to the end or the first sequence that stops the conversion.
[[gnu::noinline]] Utf8Outcome StepToEnd(const uint8_t* source, uint32_t length, uint32_t position,
                                        uint16_t* out, uint16_t* target) noexcept {
  Utf8Cursor cursor{source, length, position, out};
  if (Utf8StepsUntil(length, cursor, position, out)) {
    cursor.position = position;
    cursor.out = out;
  }
  return Close(cursor, target);
}

[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertChunks(const uint8_t* source, uint32_t length,
                                                     uint16_t* target) noexcept {
  Utf8Cursor cursor{source, length, 0, target};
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
    if (!Utf8StepsUntil(position + 32, cursor, position, out)) return Close(cursor, target);
  }
  if (position != length && !PutTail(source + position, length - position,
                                     LoadShort(source + position, length - position), out)) {
    return StepToEnd(source, length, position, out, target);
  }
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

// Where one step left the conversion, returned in registers.
struct Stepped {
  uint16_t* out;
  uint32_t position;
  bool going;  // false where the sequence at `position` stops the conversion
};

[[gnu::noinline]] Stepped StepOnce(const uint8_t* source, uint32_t length, uint32_t position,
                                   uint16_t* out) noexcept {
  const bool going = Utf8Step(source, length, position, out);
  return {out, position, going};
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
      const Stepped step = StepOnce(source, length, position, out);
      if (!step.going) return StepToEnd(source, length, position, out, target);
      position = step.position;
      out = step.out;
    }
    if (position == length) break;
  }
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

// Converts fewer than 32 bytes, not all ASCII, as one chunk: `bytes`, as LoadShort gave them.
[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertShortChunk(const uint8_t* source, uint32_t length,
                                                         uint16_t* target, __m256i bytes) noexcept {
  uint16_t* out = target;
  if (!PutTail(source, length, bytes, out)) return StepToEnd(source, length, 0, out, target);
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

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

alignas(32) constexpr LaneSteps kLaneSteps = MakeLaneSteps();

// Per unit lane: all ones where `o` + the lane's number > `p`, for o < 48 and p < 64.
QEL_AVX2_INLINE __m256i LanesAfter(uint32_t o, uint32_t p) noexcept {
  return Load32(kLaneSteps.lanes + 63 + o - p);
}

// Writes the 16 units from `o` on of a text of ASCII with a two-byte sequence
// at byte `p` and, where kTwo, another at byte `q`: each from the byte at o,
// o + 1 or o + 2, the two sequences' own lanes left for the caller.
template <bool kTwo>
QEL_AVX2_INLINE void PutFewTwoByteWindow(const uint8_t* source, uint32_t o, uint32_t p, uint32_t q,
                                         uint16_t* target) noexcept {
  __m256i lanes =
      _mm256_blendv_epi8(_mm256_cvtepu8_epi16(Load16(source + o)),
                         _mm256_cvtepu8_epi16(Load16(source + o + 1)), LanesAfter(o, p));
  if constexpr (kTwo) {
    // The second unit lands one lane before its lead byte.
    lanes = _mm256_blendv_epi8(lanes, _mm256_cvtepu8_epi16(Load16(source + o + 2)),
                               LanesAfter(o, q - 1));
  }
  Store32(target + o, lanes);
}

// Converts 17 (18 where kTwo) to 64 bytes of ASCII with the two-byte sequence `first` at byte
// `p` and, where kTwo, `second` at byte `q`, 16 units at a time, the last 16
// overlapping the ones before, so that nothing is read or written past either end.
template <bool kTwo>
QEL_AVX2_INLINE Utf8Outcome PutFewTwoByte(const uint8_t* source, uint32_t length, uint16_t* target,
                                          uint32_t p, uint32_t first, uint32_t q,
                                          uint32_t second) noexcept {
  const uint32_t units = length - (kTwo ? 2 : 1);
  PutFewTwoByteWindow<kTwo>(source, 0, p, q, target);
  if (units > 32) PutFewTwoByteWindow<kTwo>(source, 16, p, q, target);
  if (units > 48) PutFewTwoByteWindow<kTwo>(source, 32, p, q, target);
  PutFewTwoByteWindow<kTwo>(source, units - 16, p, q, target);
  target[p] = static_cast<uint16_t>(first);
  if constexpr (kTwo) target[q - 1] = static_cast<uint16_t>(second);
  target[units] = 0;
  return MakeUtf8Outcome(units, 0);
}

// Converts at most 64 bytes, not all ASCII, with a few sequences among ASCII, whose bits are
// set in `high`, or as chunks (texts under 32 bytes with more come as one chunk, not here).
[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertShortMixedRest(const uint8_t* source, uint32_t length,
                                                             uint16_t* target,
                                                             uint64_t high) noexcept {
  // Up to two two-byte sequences or one longer: the steps cost less than a chunk.
  if (__builtin_popcountll(high) <= 4) {
    const auto p = static_cast<uint32_t>(__builtin_ctzll(high));
    const uint64_t rest = high & ~(uint64_t{3} << p);
    const auto q = static_cast<uint32_t>(__builtin_ctzll(rest | (uint64_t{1} << 63)));
    // Two pairs of bytes that are not ASCII, the second ending inside the text.
    if (length >= 18 && q + 1 < length && high == ((uint64_t{3} << p) | (uint64_t{3} << q))) {
      const uint32_t first = TwoByteUnit(source + p);
      const uint32_t second = TwoByteUnit(source + q);
      if (first != 0 && second != 0) {
        return PutFewTwoByte<true>(source, length, target, p, first, q, second);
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
  const auto p = static_cast<uint32_t>(__builtin_ctzll(high));
  if (length >= 17 && (high >> p) == 3) {
    const uint32_t first = TwoByteUnit(source + p);
    if (first != 0) return PutFewTwoByte<false>(source, length, target, p, first, 0, 0);
  }
  return ConvertShortMixedRest(source, length, target, high);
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

// Up to 64 bytes, the most common texts, without the set-up of the chunks.
QEL_AVX2 Utf8Outcome Utf8ToUtf16(const uint8_t* source, uint32_t length,
                                 uint16_t* target) noexcept {
  if (length > 64) return ConvertChunks(source, length, target);
  if (length < 32) return ConvertUnder32(source, length, target);
  const uint64_t high = HighBits(source, length);
  if (high == 0) return PutAscii(source, length, target);
  return ConvertShortMixed(source, length, target, high);
}

// UTF-32.

QEL_AVX2 uint16_t* Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept {
  uint64_t i = 0;
  while (count - i >= 32) {
    const uint32_t* at = source + i;
    if (at[0] < kFirstSupplementary) {
      const __m256i a = Load32(at);
      const __m256i b = Load32(at + 8);
      const __m256i c = Load32(at + 16);
      const __m256i d = Load32(at + 24);
      // The pack saturates, and works within each half of the register.
      const __m256i first = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
      const __m256i second = _mm256_permute4x64_epi64(_mm256_packus_epi32(c, d), 0xD8);
      const __m256i above_bmp = _mm256_and_si256(
          _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)), Dwords(0xFFFF0000));
      const __m256i surrogate = _mm256_or_si256(
          _mm256_cmpeq_epi16(_mm256_and_si256(first, Words(0xF800)), Words(0xD800)),
          _mm256_cmpeq_epi16(_mm256_and_si256(second, Words(0xF800)), Words(0xD800)));
      if (NoneSet(_mm256_or_si256(above_bmp, surrogate))) {
        Store32(out, first);
        Store32(out + 16, second);
        i += 32;
        out += 32;
        continue;
      }
    } else {
      // From U+10000 to U+10FFFF: a surrogate pair each.
      const __m256i offset = _mm256_sub_epi32(Load32(at), Dwords(kFirstSupplementary));
      if (_mm256_testz_si256(offset, Dwords(0xFFF00000)) != 0) {
        const __m256i high =
            _mm256_add_epi32(_mm256_srli_epi32(offset, 10), Dwords(kFirstSurrogate));
        const __m256i low =
            _mm256_add_epi32(_mm256_and_si256(offset, Dwords(0x3FF)), Dwords(kLowSurrogateBase));
        Store32(out, _mm256_or_si256(high, _mm256_slli_epi32(low, 16)));
        i += 8;
        out += 16;
        continue;
      }
    }
    out = sse2::Utf32ToUtf16(at, 8, out);
    i += 8;
  }
  return sse2::Utf32ToUtf16(source + i, count - i, out);
}

}  // namespace
}  // namespace avx2

const TranscodeKernelTable kAvx2Kernels = {
    TranscodeKernel::kAvx2,
    avx2::Utf8ToUtf16,
    avx2::Utf32ToUtf16,
    avx2::WidenAscii,
};

}  // namespace qel

#endif  // defined(__SSE2__)
