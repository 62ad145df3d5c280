#ifndef QEL_TEXT_UTF_TRANSCODE_H_
#define QEL_TEXT_UTF_TRANSCODE_H_

// UTF-32 and UTF-8 to native UTF-16 in a buffer the caller sizes. The output
// always ends in one zero unit that the returned count leaves out; surrogate
// code values vanish and values above U+10FFFF become U+FFFD.

#include <cstdint>

namespace qel {

// The byte-order mark, and as it reads with its two bytes swapped.
constexpr uint32_t kByteOrderMark = 0xFEFF;
constexpr uint32_t kSwappedByteOrderMark = 0xFFFE;

// Indexed by a UTF-8 lead byte: the continuation bytes it announces.
// Continuation bytes map to 0 here; IsLegalUtf8 rejects them as leads.
extern const uint8_t Utf8TrailCount[256];

// Indexed by the continuation count: what to subtract from a sequence's bytes
// accumulated whole (value * 64 + byte, wrapping) to leave its code point.
extern const uint32_t Utf8DecodeOffsets[6];

// True if the `length` bytes from `sequence` on, lead byte first, form one
// well-formed UTF-8 sequence of one to four bytes. Reads no further byte; the
// lead byte's class is not checked against `length`.
bool IsLegalUtf8(const uint8_t* sequence, uint32_t length) noexcept;

// Writes `count` UTF-32 values to `target` as UTF-16, then one zero unit.
// `target` holds 2 * count + 1 units. Returns units written, terminator excluded.
uint64_t Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* target) noexcept;

// Writes the `length` UTF-8 bytes at `source` to `target` as UTF-16, then one
// zero unit; U+FEFF and U+FFFE are dropped wherever they stand. Stops at the
// first ill-formed or truncated sequence, keeping what came before, and logs
// its offset while debugging. `target` holds length + 1 units and may be null
// only when `length` is 0. Returns units written, terminator excluded.
uint32_t Utf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept;
// Utf8ToUtf16, telling in *read_whole whether the input was read to its end: false where it
// stopped at an ill-formed or truncated sequence.
uint32_t Utf8ToUtf16WithStop(const uint8_t* source, uint32_t length, uint16_t* target,
                             bool* read_whole) noexcept;

// Zero-extends the `count` bytes at `bytes` into `count` units at `units`.
void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept;

// The instruction sets the transcoders have kernels for, each level adding to
// the one before; every level gives the same answers.
enum class TranscodeKernel : int32_t {
  kDetect = 0,  // the best this processor supports, found on first use
  kScalar,      // portable code, a machine word at a time
  kSse2,        // every x86-64, most 32-bit x86
  kSsse3,       // byte shuffles
  kAvx2,        // 256-bit registers
  kAvx512,      // 512-bit registers, opmasks, byte permutes and compresses
};

// The kernel the transcoders use, chosen now if no conversion has chosen it yet.
TranscodeKernel TranscodeKernelInUse() noexcept;

// The enumerator's name without its k: "Scalar", "Sse2", ...; "Detect" for kDetect, for any
// other value and for a kernel this build lacks.
const char* TranscodeKernelName(TranscodeKernel kernel) noexcept;

// Makes the transcoders use `kernel` from now on (kDetect: as at load).
// Returns false, changing nothing, if this processor or build lacks it.
bool SetTranscodeKernelForTesting(TranscodeKernel kernel) noexcept;

}  // namespace qel

#endif  // QEL_TEXT_UTF_TRANSCODE_H_
