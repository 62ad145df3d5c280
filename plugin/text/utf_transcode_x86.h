#ifndef QEL_TEXT_UTF_TRANSCODE_X86_H_
#define QEL_TEXT_UTF_TRANSCODE_X86_H_

// The x86 kernels of the transcoders. Each gives exactly the answers of the
// one-sequence and one-value steps (utf_transcode_step.h), reads nothing past
// the input and writes nothing past the last unit it leaves in place.

#include <cstdint>

#include "text/utf_transcode_step.h"

#if defined(__SSE2__)

namespace qel {

// True if the processor has SSSE3; asks it every time, so callers keep the answer.
bool ProcessorHasSsse3() noexcept;

// Convert from the cursor on. Return true at the end of the input, or false
// with the cursor on the first sequence that stops the conversion.
bool Sse2Utf8ToUtf16(Utf8Cursor& cursor) noexcept;
bool Ssse3Utf8ToUtf16(Utf8Cursor& cursor) noexcept;  // only where ProcessorHasSsse3()

// Writes `count` values from `source` at `out`; returns the position after the last unit.
uint16_t* Sse2Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept;

void Sse2WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept;

}  // namespace qel

#endif  // defined(__SSE2__)

#endif  // QEL_TEXT_UTF_TRANSCODE_X86_H_
