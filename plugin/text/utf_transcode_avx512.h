#ifndef QEL_TEXT_UTF_TRANSCODE_AVX512_H_
#define QEL_TEXT_UTF_TRANSCODE_AVX512_H_

// The AVX-512 kernel, a file a job: the primitives (utf_transcode_avx512_blocks.h), UTF-8 in
// 64-byte blocks (utf_transcode_avx512_utf8.cpp), and UTF-32 and ASCII widening with the
// kernel's table (utf_transcode_avx512.cpp). What one file calls in another is declared here.
// The kernel's answers are those of the steps (utf_transcode_step.h), and it runs only where
// ProcessorHasAvx512(), which implies ProcessorHasAvx2(): for UTF-8 it hands the AVX2 kernel
// what that converts faster on such processors.

#include <cstdint>

#include "text/utf_transcode_avx512_blocks.h"
#include "text/utf_transcode_kernels.h"

namespace qel::avx512 {

// The table's entry for UTF-8: 64-byte windows, the last one and dense short texts under masks;
// sparse short texts, long runs of three-byte sequences and faults by the AVX2 kernel.
QEL_AVX512 Utf8Outcome Utf8ToUtf16(const uint8_t* source, uint32_t length,
                                   uint16_t* target) noexcept;

}  // namespace qel::avx512

#endif  // QEL_TEXT_UTF_TRANSCODE_AVX512_H_
