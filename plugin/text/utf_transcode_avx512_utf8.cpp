// The AVX-512 kernel's UTF-8, 64 bytes a window. ASCII is widened 64 bytes a step, its stores
// aligned. Any other window is checked at every byte at once, by table look-ups on the nibbles of
// each byte and the one before it as the AVX2 kernel checks its chunks, or where it holds no byte
// from E0 on by comparing its continuation bytes with the places after its leads; the unit of the
// sequence that would end at each byte is computed from the byte and the two before it, a
// four-byte sequence's two surrogates at its third and fourth bytes, and the units at sequence
// ends, where the byte after is no continuation byte, are compressed in the register, then stored
// under a mask. A window with a fault hands the rest of the text to the AVX2 kernel, one with a
// unit that may be U+FEFF or U+FFFE goes to the steps, and a long run of three-byte sequences
// hands a stretch to the AVX2 kernel's chunks. A short text, and a long one's last bytes, go the
// AVX2 kernel's way where that costs less (ConvertLast).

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
#include "text/utf_transcode_avx2_chunk_look.h"
#include "text/utf_transcode_avx2_few_two_byte.h"
#include "text/utf_transcode_avx512.h"
#include "text/utf_transcode_avx512_blocks.h"
#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_step.h"

namespace qel::avx512 {
namespace {

// Byte indexes for the permutes: the byte one, two and three places before each, and the low and
// the high bytes of units 0-31 and 32-63 interleaved.
struct WindowIndexes {
  uint8_t before[3][64];
  uint8_t units_0_31[64];
  uint8_t units_32_63[64];
};

constexpr WindowIndexes MakeWindowIndexes() {
  WindowIndexes indexes{};
  for (size_t i = 0; i < 64; ++i) {
    for (size_t back = 1; back <= 3; ++back) {
      indexes.before[back - 1][i] = static_cast<uint8_t>(i >= back ? i - back : 0);
    }
    // Bit 6 of an index picks the second register, the high bytes.
    const size_t unit = i / 2;
    const size_t high = (i % 2) * 64;
    indexes.units_0_31[i] = static_cast<uint8_t>(unit + high);
    indexes.units_32_63[i] = static_cast<uint8_t>(32 + unit + high);
  }
  return indexes;
}

alignas(64) constexpr WindowIndexes kIndexes = MakeWindowIndexes();

QEL_AVX512_INLINE __m512i Indexes(const uint8_t (&row)[64]) noexcept {
  return _mm512_load_si512(row);
}

// Per byte of a window, where its last sequence runs on past it: from F0 on in the third byte
// from the end, from E0 on in the byte before the last, from C0 on in the last.
alignas(64) constexpr uint8_t kOpenEnd[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xE0, 0xC0,
};

// A window and the bytes around each of its bytes.
struct Window {
  __m512i bytes;
  __m512i before1;    // one place back
  __m512i before2;    // two places back
  __m512i before3;    // three places back
  bool starts_after;  // the byte after the window is no continuation byte, or there is none
};

// The AVX2 kernel's look-up tables of faults by nibble (utf_transcode_avx2_chunk_look.h), each
// row four times over for the four 128-bit lanes: by the high and the low nibble of the byte
// before, and by the high nibble of the byte.
struct FaultTables {
  uint8_t by_high_before[64];
  uint8_t by_low_before[64];
  uint8_t by_high[64];
};

constexpr FaultTables MakeFaultTables() {
  using avx2::kFourThen8;
  using avx2::kFourThen9;
  using avx2::kOverlong2;
  using avx2::kOverlong3;
  using avx2::kSurrogate;
  using avx2::kTooLong;
  using avx2::kTooShort;
  using avx2::kTwoConts;
  constexpr uint8_t kAscii = kTooLong;
  constexpr uint8_t kAnyLow = kTooShort | kTooLong | kTwoConts;
  constexpr uint8_t kFiveUp = kAnyLow | kFourThen8 | kFourThen9;
  constexpr uint8_t kNotCont = kTooShort;
  constexpr uint8_t kCont = kTooLong | kOverlong2 | kTwoConts;
  constexpr uint8_t by_high_before[16] = {kAscii,
                                          kAscii,
                                          kAscii,
                                          kAscii,
                                          kAscii,
                                          kAscii,
                                          kAscii,
                                          kAscii,
                                          kTwoConts,
                                          kTwoConts,
                                          kTwoConts,
                                          kTwoConts,
                                          kTooShort | kOverlong2,
                                          kTooShort,
                                          kTooShort | kOverlong3 | kSurrogate,
                                          kTooShort | kFourThen8 | kFourThen9};
  constexpr uint8_t by_low_before[16] = {kAnyLow | kOverlong2 | kOverlong3 | kFourThen8,
                                         kAnyLow | kOverlong2,
                                         kAnyLow,
                                         kAnyLow,
                                         kAnyLow | kFourThen9,
                                         kFiveUp,
                                         kFiveUp,
                                         kFiveUp,
                                         kFiveUp,
                                         kFiveUp,
                                         kFiveUp,
                                         kFiveUp,
                                         kFiveUp,
                                         kFiveUp | kSurrogate,
                                         kFiveUp,
                                         kFiveUp};
  constexpr uint8_t by_high[16] = {kNotCont,
                                   kNotCont,
                                   kNotCont,
                                   kNotCont,
                                   kNotCont,
                                   kNotCont,
                                   kNotCont,
                                   kNotCont,
                                   kCont | kOverlong3 | kFourThen8,
                                   kCont | kOverlong3 | kFourThen9,
                                   kCont | kSurrogate | kFourThen9,
                                   kCont | kSurrogate | kFourThen9,
                                   kNotCont,
                                   kNotCont,
                                   kNotCont,
                                   kNotCont};
  FaultTables tables{};
  for (size_t i = 0; i < 64; ++i) {
    tables.by_high_before[i] = by_high_before[i % 16];
    tables.by_low_before[i] = by_low_before[i % 16];
    tables.by_high[i] = by_high[i % 16];
  }
  return tables;
}

alignas(64) constexpr FaultTables kFaultTables = MakeFaultTables();

// Per byte: nonzero where the sequences up to it are not well-formed. As the AVX2 kernel's Faults,
// on 64 bytes.
QEL_AVX512_INLINE __m512i Refused(const Window& window) noexcept {
  const __m512i by_high_before = Indexes(kFaultTables.by_high_before);
  const __m512i by_low_before = Indexes(kFaultTables.by_low_before);
  const __m512i by_high = Indexes(kFaultTables.by_high);
  const __m512i low_nibble = Bytes(0x0F);
  const __m512i previous = window.before1;
  const __m512i pair = _mm512_ternarylogic_epi32(
      _mm512_shuffle_epi8(by_high_before,
                          _mm512_and_si512(_mm512_srli_epi16(previous, 4), low_nibble)),
      _mm512_shuffle_epi8(by_low_before, _mm512_and_si512(previous, low_nibble)),
      _mm512_shuffle_epi8(by_high,
                          _mm512_and_si512(_mm512_srli_epi16(window.bytes, 4), low_nibble)),
      0x80);
  // Bit 7 where an E0 to FF lead stands two back or an F0 to FF lead three back.
  const __m512i must_continue =
      _mm512_ternarylogic_epi32(_mm512_subs_epu8(window.before2, Bytes(0x60)),
                                _mm512_subs_epu8(window.before3, Bytes(0x70)), Bytes(0x80), 0xA8);
  return _mm512_xor_si512(pair, must_continue);
}

// Bytes 80 to BF are below C0 as signed numbers, and no others.
QEL_AVX512_INLINE __mmask64 ContinuationBytes(__m512i bytes) noexcept {
  return _mm512_cmplt_epi8_mask(bytes, Bytes(0xC0));
}

// Why a window's vector conversion wrote nothing.
enum class Refusal {
  kNone,   // it wrote the window's units
  kMark,   // a unit that may be U+FEFF or U+FFFE: the steps convert the window
  kOther,  // a fault: the AVX2 kernel converts the rest of the text
};

// The window's bytes where `inside` is set that end a sequence, the byte after each being no
// continuation byte, given `cont`, its continuation bytes; sets `cut` where the last sequence runs
// on past the window but ends before the byte after it. In a window of a short text, the zeros
// past the text show such a sequence as a fault.
QEL_AVX512_INLINE uint64_t Ends(const Window& window, __mmask64 cont, uint64_t inside,
                                bool& cut) noexcept {
  const uint64_t starts = ~_cvtmask64_u64(cont);
  const uint64_t ends = ((starts >> 1) | (uint64_t{window.starts_after} << 63)) & inside;
  cut = (ends >> 63) != 0 && _mm512_mask_cmpge_epu8_mask(uint64_t{7} << 61, window.bytes,
                                                         _mm512_load_si512(kOpenEnd)) != 0;
  return ends;
}

// Writes the units whose low bytes are in `low` and high bytes in `high` at the bytes marked in
// `ends`, and moves `out` past them. Compressed in the register, then stored: a compress straight
// to memory is slow on some processors.
QEL_AVX512_INLINE void PutUnits(__m512i low, __m512i high, __mmask64 ends,
                                uint16_t*& out) noexcept {
  const __m512i low_kept = _mm512_maskz_compress_epi8(ends, low);
  const __m512i high_kept = _mm512_maskz_compress_epi8(ends, high);
  const uint32_t count = Count(ends);
  StoreFirstUnits(out, _mm512_permutex2var_epi8(low_kept, Indexes(kIndexes.units_0_31), high_kept),
                  count);
  if (count > 32) {
    StoreFirstUnits(out + 32,
                    _mm512_permutex2var_epi8(low_kept, Indexes(kIndexes.units_32_63), high_kept),
                    count - 32);
  }
  out += count;
}

// The low bytes of the units of the sequences ending at each byte: its low six or seven bits, and
// where it is a continuation byte, two of the byte before. The shift works on 16-bit lanes: the
// constant keeps the bits that stay within each byte.
QEL_AVX512_INLINE __m512i LowBytes(const Window& window, __mmask64 cont) noexcept {
  return _mm512_mask_blend_epi8(
      cont, window.bytes,
      _mm512_ternarylogic_epi32(window.bytes, _mm512_slli_epi16(window.before1, 6), Bytes(0x3F),
                                0xE4));
}

// Puts the surrogates of the four-byte sequences, each known well-formed, in `high` and `low`: the
// first at the sequence's third byte, marked in `third`, which becomes an end in `ends`, the
// second at its fourth, marked in `fourth`.
QEL_AVX512_INLINE void PutSurrogates(const Window& window, __mmask64 third, __mmask64 fourth,
                                     uint64_t& ends, __m512i& high, __m512i& low) noexcept {
  // At the fourth byte: DC and the third byte's bits 3 and 2; its low byte is as for any end.
  high = _mm512_mask_mov_epi8(high, fourth,
                              _mm512_ternarylogic_epi32(_mm512_srli_epi16(window.before1, 2),
                                                        Bytes(0x03), Bytes(0xDC), 0xEA));
  // At the third byte: D8 and the ten bits above the low ten of the code point less 10000, the
  // lead's three, the second byte's six and two of the third's.
  const __m512i above = _mm512_ternarylogic_epi32(
      _mm512_slli_epi16(window.before1, 2), _mm512_srli_epi16(window.bytes, 4), Bytes(0xFC), 0xE4);
  const __mmask64 borrow = _mm512_cmplt_epu8_mask(above, Bytes(0x40));
  const __m512i lead_bits = _mm512_and_si512(window.before2, Bytes(0x07));
  high = _mm512_mask_mov_epi8(
      high, third,
      _mm512_or_si512(_mm512_mask_sub_epi8(lead_bits, borrow, lead_bits, Bytes(1)), Bytes(0xD8)));
  low = _mm512_mask_sub_epi8(low, third, above, Bytes(0x40));
  ends |= _cvtmask64_u64(third);
}

// Converts the window's sequences that end at a byte where `inside` is set, when each is
// well-formed and not U+FEFF or U+FFFE, and the last is not cut short (Ends), and sets `taken` to
// the bytes from which the next window goes on; otherwise writes nothing and tells why.
QEL_AVX512_INLINE Refusal PutWindow(const Window& window, uint64_t inside, uint16_t*& out,
                                    uint32_t& taken) noexcept {
  taken = 64;
  const __m512i bytes = window.bytes;
  const __m512i previous = window.before1;
  const __mmask64 cont = ContinuationBytes(bytes);
  bool cut = false;
  if (_mm512_cmpge_epu8_mask(
          _mm512_max_epu8(_mm512_max_epu8(bytes, window.before2), window.before3), Bytes(0xE0)) ==
      0) {
    // One- and two-byte sequences, none from before running in longer: a continuation byte
    // just after each lead and only there, and no lead C0 or C1, looked for one byte back, so
    // that one ending the window before is caught too.
    const __mmask64 after_lead = _mm512_cmpge_epu8_mask(previous, Bytes(0xC0));
    const __mmask64 overlong =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(previous, Bytes(0xFE)), Bytes(0xC0));
    const uint64_t ends = Ends(window, cont, inside, cut);
    if (_kortestz_mask64_u8(_kxor_mask64(cont, after_lead), overlong) == 0 || cut) {
      return Refusal::kOther;
    }
    // Two-byte sequences take five bits of the lead.
    const __m512i high =
        _mm512_maskz_mov_epi8(cont, _mm512_and_si512(_mm512_srli_epi16(previous, 2), Bytes(0x07)));
    PutUnits(LowBytes(window, cont), high, ends, out);
    return Refusal::kNone;
  }
  const __m512i refused = Refused(window);
  uint64_t ends = Ends(window, cont, inside, cut);
  if (_mm512_test_epi8_mask(refused, refused) != 0 || cut) return Refusal::kOther;
  // The high bytes of the units: four bits of the byte before where this is a continuation byte,
  // and four of the one before that where both are.
  __m512i high = _mm512_maskz_mov_epi8(
      cont, _mm512_ternarylogic_epi32(_mm512_srli_epi16(previous, 2),
                                      _mm512_maskz_mov_epi8(ContinuationBytes(previous),
                                                            _mm512_slli_epi16(window.before2, 4)),
                                      Bytes(0x0F), 0xE4));
  __m512i low = LowBytes(window, cont);
  const __mmask64 third = _mm512_cmpge_epu8_mask(window.before2, Bytes(0xF0));
  const __mmask64 fourth = _mm512_cmpge_epu8_mask(window.before3, Bytes(0xF0));
  if (_kortestz_mask64_u8(third, fourth) == 0) {
    // A sequence whose third byte ends the window has both its units put by the next, which then
    // starts at that byte; one whose fourth byte is no end, a continuation byte after it, none.
    if ((third >> 63) != 0) taken = 63;
    PutSurrogates(window, third & (ends >> 1), fourth, ends, high, low);
  }
  // U+FEFF and U+FFFE, and with them the rare U+FEFE: their bytes AND to FE.
  if (_mm512_mask_cmpeq_epi8_mask(ends, _mm512_and_si512(low, high), Bytes(0xFE)) != 0) {
    return Refusal::kMark;
  }
  PutUnits(low, high, ends, out);
  return Refusal::kNone;
}

// The bytes `back` places before each of the window at `position`, zeros before the text.
QEL_AVX512_INLINE __m512i LoadBefore(const uint8_t* source, uint32_t position,
                                     uint32_t back) noexcept {
  if (position >= back) return _mm512_loadu_si512(source + position - back);
  return _mm512_maskz_loadu_epi8(~FirstBits(back - position), source + position - back);
}

// The window of 64 bytes at `position`, the text holding more after them.
QEL_AVX512_INLINE Window LoadWindow(const uint8_t* source, uint32_t position) noexcept {
  return {_mm512_loadu_si512(source + position), LoadBefore(source, position, 1),
          LoadBefore(source, position, 2), LoadBefore(source, position, 3),
          static_cast<int8_t>(source[position + 64]) >= -64};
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

// The start of the sequence that holds the byte at `position`, or ends just before it with a
// continuation byte there; `whole` as for ConvertRefused.
inline uint32_t SequenceStart(const uint8_t* source, uint32_t position, bool whole) noexcept {
  uint32_t start = position;
  if (!whole) {
    while (start > 0 && position - start < 4 && (source[start] & 0xC0) == 0x80) --start;
  }
  return start;
}

// Where a conversion stands after a window the vector code refused.
struct Resumed {
  Utf8Outcome done;  // the outcome, where the conversion ended
  uint32_t position;
  uint16_t* out;
  bool ended;
};

// Converts the window from `position` to `end` that the vector code refused for `refusal`, from
// the start of the sequence that holds its first byte; `whole` where the units of every byte
// before `position` are written, else those of a sequence running on into the window are not.
[[gnu::noinline]] QEL_AVX512 Resumed ConvertRefused(const uint8_t* source, uint32_t length,
                                                    uint32_t position, uint32_t end, bool whole,
                                                    Refusal refusal, uint16_t* out,
                                                    uint16_t* target) noexcept {
  const uint32_t start = SequenceStart(source, position, whole);
  if (refusal == Refusal::kOther) {
    return {ConvertRestByAvx2<avx2::Utf8ToUtf16>(source, start, length - start, out, target), 0,
            out, true};
  }
  const avx2::Stepped stepped = avx2::StepUntil(source, length, start, end, out);
  if (!stepped.going) {
    return {avx2::StepToEnd(source, length, stepped.position, stepped.out, target), 0, out, true};
  }
  return {0, stepped.position, stepped.out, false};
}

// Converts `stretch` bytes, or the rest where less than twice that remains, fewer where needed to
// end before a sequence start, from the window at `position`, which holds no ASCII and no
// two-byte lead, by the AVX2 kernel's chunks: they take runs of three-byte sequences 48 bytes at
// a time, which on processors that split 512-bit work in two costs less than windows. `whole` as
// for ConvertRefused.
[[gnu::noinline]] Resumed ConvertByAvx2Chunks(const uint8_t* source, uint32_t length,
                                              uint32_t position, uint32_t stretch, bool whole,
                                              uint16_t* out, uint16_t* target) noexcept {
  const uint32_t start = SequenceStart(source, position, whole);
  uint32_t end = length - start >= 2 * uint64_t{stretch} ? start + stretch : length;
  while (end < length && (source[end] & 0xC0) == 0x80) --end;
  // Its terminator lies where the units after it go.
  const Utf8Outcome done = avx2::ConvertChunks(source + start, end - start, out);
  if (StopOf(done) != 0) {
    return {
        MakeUtf8Outcome(static_cast<uint32_t>(out - target) + UnitsOf(done), start + StopOf(done)),
        0, out, true};
  }
  if (end == length) {
    return {MakeUtf8Outcome(static_cast<uint32_t>(out - target) + UnitsOf(done), 0), 0, out, true};
  }
  return {0, end, out + UnitsOf(done), false};
}

// Converts the last bytes, 1 to 64 from `position` on, not all ASCII, with `out` the unit there;
// `whole` as for ConvertRefused. A short text is loaded under a mask and the bytes before each
// moved within it; a longer one's last 64 bytes are loaded whole, the bytes before them already
// converted left out, which costs less than loads under masks.
[[gnu::noinline]] QEL_AVX512 Utf8Outcome ConvertLastWindow(const uint8_t* source, uint32_t length,
                                                           uint32_t position, bool whole,
                                                           uint16_t* out,
                                                           uint16_t* target) noexcept {
  Window window;
  uint64_t inside = 0;
  if (length <= 64) {
    inside = FirstBits(length);
    window.bytes = _mm512_maskz_loadu_epi8(inside, source);
    window.before1 =
        _mm512_maskz_permutexvar_epi8(~uint64_t{1}, Indexes(kIndexes.before[0]), window.bytes);
    window.before2 =
        _mm512_maskz_permutexvar_epi8(~uint64_t{3}, Indexes(kIndexes.before[1]), window.bytes);
    window.before3 =
        _mm512_maskz_permutexvar_epi8(~uint64_t{7}, Indexes(kIndexes.before[2]), window.bytes);
  } else {
    const uint32_t start = length - 64;
    inside = ~FirstBits(position - start);
    window.bytes = _mm512_loadu_si512(source + start);
    window.before1 = LoadBefore(source, start, 1);
    window.before2 = LoadBefore(source, start, 2);
    window.before3 = LoadBefore(source, start, 3);
  }
  window.starts_after = true;
  uint32_t taken = 0;  // the window ends the text: none of its sequences runs on
  const Refusal refusal = PutWindow(window, inside, out, taken);
  if (refusal != Refusal::kNone) {
    const Resumed resumed =
        ConvertRefused(source, length, position, length, whole, refusal, out, target);
    if (resumed.ended) return resumed.done;
    out = resumed.out;
  }
  *out = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
}

// Converts the last bytes, 1 to 64 from `position` on, not all ASCII, with `out` the unit there:
// four or fewer bytes not ASCII from a sequence start go to the AVX2 kernel's short texts, whose
// few loads and stores take less time than a window's compresses, and only the others to the last
// window. `whole` as for ConvertRefused.
[[gnu::noinline]] QEL_AVX512 Utf8Outcome ConvertLastMixed(const uint8_t* source, uint32_t length,
                                                          uint32_t position, bool whole,
                                                          uint16_t* out,
                                                          uint16_t* target) noexcept {
  const uint64_t inside = FirstBits(length - position);
  if (whole && Count(_mm512_movepi8_mask(LoadBytes(source + position, inside))) <= 4) {
    return ConvertRestByAvx2<avx2::Utf8ToUtf16>(source, position, length - position, out, target);
  }
  return ConvertLastWindow(source, length, position, whole, out, target);
}

// Converts the last bytes, 1 to 64 from `position` on, with `out` the unit there, loaded under a
// mask: ASCII is widened under the same mask, the others go out of line, so that ASCII's way
// saves no registers.
QEL_AVX512_INLINE Utf8Outcome ConvertLast(const uint8_t* source, uint32_t length, uint32_t position,
                                          bool whole, uint16_t* out, uint16_t* target) noexcept {
  const uint32_t rest = length - position;
  const uint64_t inside = FirstBits(rest);
  const __m512i bytes = LoadBytes(source + position, inside);
  if (_mm512_movepi8_mask(bytes) != 0) {
    return ConvertLastMixed(source, length, position, whole, out, target);
  }
  WidenMasked(bytes, inside, out);
  out[rest] = 0;
  return MakeUtf8Outcome(static_cast<uint32_t>(out + rest - target), 0);
}

// Widens a run of ASCII from `position` on, its first 64 bytes loaded in `bytes`, 64 bytes a step
// while more than 64 remain and the next 64 are ASCII. The first step moves the stores to the
// start of a cache line, the others keep them there.
QEL_AVX512_INLINE void WidenAsciiRun(const uint8_t* source, uint32_t length, __m512i bytes,
                                     uint32_t& position, uint16_t*& out) noexcept {
  Widen(bytes, out);
  const uint32_t advance = AlignedAdvance(out);
  position += advance;
  out += advance;
  while (length - position > 64) {
    bytes = _mm512_loadu_si512(source + position);
    if (_mm512_movepi8_mask(bytes) != 0) return;
    Widen(bytes, out);
    position += 64;
    out += 64;
  }
}

// How many bytes the AVX2 kernel's chunks take first in a run of three-byte sequences, and four
// times as many each time the run goes on after them; where less than twice that remains, they
// take it all. A stretch's start and end cost about what a tenth of 4 KiB does.
constexpr uint32_t kFirstAvx2Stretch = 8192;

// How long a run of three-byte sequences the AVX2 kernel's chunks convert faster than windows:
// shorter ones, as in Japanese among ASCII, go faster in windows.
constexpr uint32_t kLongThreeByteRun = 256;

// Whether the kLongThreeByteRun bytes at `at`, the first 64 loaded in `bytes`, hold no ASCII and
// no lead of a two-byte sequence in their first 64.
QEL_AVX512_INLINE bool StartsThreeByteRun(const uint8_t* at, __m512i bytes) noexcept {
  static_assert(kLongThreeByteRun == 256, "the loads below");
  const __m512i rest =
      _mm512_and_si512(_mm512_and_si512(_mm512_loadu_si512(at + 64), _mm512_loadu_si512(at + 128)),
                       _mm512_loadu_si512(at + 192));
  return _mm512_movepi8_mask(_mm512_and_si512(bytes, rest)) == ~uint64_t{0} &&
         _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, Bytes(0xE0)), Bytes(0xC0)) == 0;
}

// Converts the text from `position` on, more than 64 bytes, whose units before it are written up
// to `out`, a window at a time, then the last bytes. ASCII is widened 64 bytes a step, its stores
// moved to the start of a cache line once a run.
[[gnu::noinline]] QEL_AVX512 Utf8Outcome ConvertLong(const uint8_t* source, uint32_t length,
                                                     uint32_t position, uint16_t* out,
                                                     uint16_t* target) noexcept {
  // Whether the units of every byte before `position` are written: not where a sequence runs on
  // into the window there. A window after one whose last sequence runs on is no ASCII.
  bool whole = true;
  // How many bytes the AVX2 kernel's chunks take next for three-byte sequences.
  uint32_t stretch = kFirstAvx2Stretch;
  while (length - position > 64) {
    const __m512i bytes = _mm512_loadu_si512(source + position);
    if (_mm512_movepi8_mask(bytes) == 0) {
      WidenAsciiRun(source, length, bytes, position, out);
      whole = true;
      continue;
    }
    if (length - position > kLongThreeByteRun && StartsThreeByteRun(source + position, bytes)) {
      const Resumed resumed =
          ConvertByAvx2Chunks(source, length, position, stretch, whole, out, target);
      if (resumed.ended) return resumed.done;
      position = resumed.position;
      out = resumed.out;
      whole = true;
      // Longer each time in a long run of them.
      stretch = stretch < (uint32_t{1} << 29) ? 4 * stretch : stretch;
      continue;
    }
    stretch = kFirstAvx2Stretch;
    uint32_t taken = 0;
    const Refusal refusal = PutWindow(LoadWindow(source, position), ~uint64_t{0}, out, taken);
    if (refusal != Refusal::kNone) {
      const Resumed resumed =
          ConvertRefused(source, length, position, position + 64, whole, refusal, out, target);
      if (resumed.ended) return resumed.done;
      position = resumed.position;
      out = resumed.out;
      whole = true;
      continue;
    }
    whole = false;
    position += taken;
  }
  // Steps over a refused window may end at the text's end.
  if (position == length) {
    *out = 0;
    return MakeUtf8Outcome(static_cast<uint32_t>(out - target), 0);
  }
  return ConvertLast(source, length, position, whole, out, target);
}

// Converts at most 64 bytes, not all ASCII, whose bits are set in `high`: the sparse ones, one
// accent as in a path in most European languages among them, by the AVX2 kernel's short texts,
// where a window's compresses take longer; the dense ones as one window. Inlined, so that the
// sparse ones go there by one jump.
QEL_AVX512_INLINE Utf8Outcome ConvertShortMixed(const uint8_t* source, uint32_t length,
                                                uint16_t* target, uint64_t high) noexcept {
  if (Count(high) <= 4) return avx2::ConvertFewNotAscii(source, length, target, high);
  return ConvertLastWindow(source, length, 0, true, target, target);
}

}  // namespace

// Texts of 64 bytes or fewer come first, the most common ones; a longer one is widened while it is
// ASCII, its stores moved to the start of a cache line, and converted on by ConvertLong from its
// first 64 bytes that are not. The same run as WidenAsciiRun's, by one index into both texts: the
// call's most common way, where that costs fewer instructions.
QEL_AVX512 Utf8Outcome Utf8ToUtf16(const uint8_t* source, uint32_t length,
                                   uint16_t* target) noexcept {
  if (length <= 64) {
    if (length >= 32) {
      // Two 256-bit loads and four overlapping 256-bit stores, none under a mask: a 512-bit store
      // that crosses a cache line costs more than two of 256 bits.
      const uint64_t high =
          Mask256(source) | (uint64_t{Mask256(source + length - 32)} << (length - 32));
      if (high != 0) {
        // One accent, as in a path in most European languages, by the AVX2 kernel's instructions
        // and without a jump, which alone would cost a tenth of the time.
        const Utf8Outcome done = avx2::PutOneTwoByte(source, length, target, high);
        if (done != 0) return done;
        return ConvertShortMixed(source, length, target, high);
      }
      avx2::WidenShort(source, length, target);
      target[length] = 0;
      return MakeUtf8Outcome(length, 0);
    }
    // A 256-bit load under a mask: a 512-bit one costs more before the AVX2 kernel's code.
    const auto inside = static_cast<__mmask32>(FirstBits(length));
    const __m256i bytes = _mm256_maskz_loadu_epi8(inside, source);
    const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(bytes));
    if (high != 0) return ConvertShortMixed(source, length, target, high);
    StoreFirstUnits(target, _mm512_cvtepu8_epi16(bytes), length);
    target[length] = 0;
    return MakeUtf8Outcome(length, 0);
  }
  const __m512i bytes = _mm512_loadu_si512(source);
  if (_mm512_movepi8_mask(bytes) != 0) {
    // A run of three-byte sequences the AVX2 kernel's chunks take whole, without the steps there.
    if (length > kLongThreeByteRun && length < 2 * kFirstAvx2Stretch &&
        StartsThreeByteRun(source, bytes)) {
      return avx2::Utf8ToUtf16(source, length, target);
    }
    return ConvertLong(source, length, 0, target, target);
  }
  Widen(bytes, target);
  uint32_t i = AlignedAdvance(target);
  for (; length - i > 64; i += 64) {
    const __m512i next = _mm512_loadu_si512(source + i);
    if (_mm512_movepi8_mask(next) != 0) return ConvertLong(source, length, i, target + i, target);
    Widen(next, target + i);
  }
  const uint64_t inside = FirstBits(length - i);
  const __m512i last = LoadBytes(source + i, inside);
  if (_mm512_movepi8_mask(last) != 0) {
    return ConvertLastMixed(source, length, i, true, target + i, target);
  }
  WidenMasked(last, inside, target + i);
  target[length] = 0;
  // Known before the stores, so that what the caller does with it need not wait for them.
  return MakeUtf8Outcome(length, 0);
}

}  // namespace qel::avx512
