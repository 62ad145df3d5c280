#ifndef QEL_TEXT_UTF_TRANSCODE_KERNELS_H_
#define QEL_TEXT_UTF_TRANSCODE_KERNELS_H_

// The kernels behind the transcoders' entry points: one table of functions per
// instruction set, each giving exactly the answers of the one-sequence and
// one-value steps (utf_transcode_step.h). A kernel reads nothing past its input
// and writes nothing past the last unit it leaves in place.

#include <cstdint>

#include "text/utf_transcode_step.h"

namespace qel {

struct TranscodeKernelTable {
  // Converts from the cursor on. Returns true at the end of the input, or false
  // with the cursor on the first sequence that stops the conversion.
  bool (*utf8_to_utf16)(Utf8Cursor& cursor) noexcept;
  // Writes `count` values from `source` at `out`; returns the position after the last unit.
  uint16_t* (*utf32_to_utf16)(const uint32_t* source, uint64_t count, uint16_t* out) noexcept;
  // Zero-extends `count` bytes into as many units; writes no terminator.
  void (*widen_ascii)(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept;
};

// Portable code, a machine word at a time; every build has it.
extern const TranscodeKernelTable kPortableKernels;

#if defined(__SSE2__)
// Every x86-64 processor.
extern const TranscodeKernelTable kSse2Kernels;
// Only where ProcessorHasSsse3().
extern const TranscodeKernelTable kSsse3Kernels;
#endif

}  // namespace qel

#endif  // QEL_TEXT_UTF_TRANSCODE_KERNELS_H_
