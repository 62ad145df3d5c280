#ifndef QEL_TEXT_UTF_TRANSCODE_AVX2_H_
#define QEL_TEXT_UTF_TRANSCODE_AVX2_H_

// The AVX2 kernel, a file a job: the primitives (utf_transcode_avx2_blocks.h), the look at a
// chunk of UTF-8 (utf_transcode_avx2_chunk_look.h), UTF-8 in 32-byte chunks
// (utf_transcode_avx2_chunks.cpp), UTF-8 texts of at most 64 bytes (utf_transcode_avx2_short.cpp),
// those of them with an accent or two (utf_transcode_avx2_few_two_byte.h), and UTF-32 and ASCII
// widening with the kernel's table (utf_transcode_avx2.cpp). What one file calls in another is
// declared here. The kernel's answers are those of the steps (utf_transcode_step.h), and it runs
// only where ProcessorHasAvx2().

#include <immintrin.h>

#include <cstdint>

#include "text/utf_transcode_avx2_blocks.h"
#include "text/utf_transcode_kernels.h"

namespace qel::avx2 {

// The table's entry for UTF-8: texts of at most 64 bytes without the set-up of the chunks, the
// others as chunks.
QEL_AVX2 Utf8Outcome Utf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept;

// Converts at most 64 bytes, four or fewer of them not ASCII, whose bits are set in `high`, as
// Utf8ToUtf16 does: for the AVX-512 kernel, whose compresses take longer on so few.
[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertFewNotAscii(const uint8_t* source, uint32_t length,
                                                          uint16_t* target, uint64_t high) noexcept;

// Converts `length` bytes in 32-byte chunks, the last ones as one zero-padded chunk; ASCII goes
// 128 bytes at a time and runs of three-byte sequences 48 at a time.
[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertChunks(const uint8_t* source, uint32_t length,
                                                     uint16_t* target) noexcept;

// Converts fewer than 32 bytes, not all ASCII, as one chunk: `bytes`, as LoadShort gave them.
[[gnu::noinline]] QEL_AVX2 Utf8Outcome ConvertShortChunk(const uint8_t* source, uint32_t length,
                                                         uint16_t* target, __m256i bytes) noexcept;

// Where steps left the conversion, returned in registers, so that no caller keeps its place in
// memory.
struct Stepped {
  uint16_t* out;
  uint32_t position;
  bool going;  // false where the sequence at `position` stops the conversion
};

// Steps from `position`, with `out` the unit there, until `stop` or the sequence that stops the
// conversion.
[[gnu::noinline]] Stepped StepUntil(const uint8_t* source, uint32_t length, uint32_t position,
                                    uint32_t stop, uint16_t* out) noexcept;

// Steps from `position`, with `out` the unit there, to the end or the first sequence that stops
// the conversion, and writes the terminator.
[[gnu::noinline]] Utf8Outcome StepToEnd(const uint8_t* source, uint32_t length, uint32_t position,
                                        uint16_t* out, uint16_t* target) noexcept;

}  // namespace qel::avx2

#endif  // QEL_TEXT_UTF_TRANSCODE_AVX2_H_
