#ifndef QEL_TEXT_UTF_TRANSCODE_KERNELS_H_
#define QEL_TEXT_UTF_TRANSCODE_KERNELS_H_

// The kernels behind the transcoders' entry points: one table of functions per
// instruction set, each giving exactly the answers of the one-sequence and
// one-value steps (utf_transcode_step.h). A kernel reads nothing past its input
// and writes nothing past the last unit it leaves in place.

#include <cstddef>
#include <cstdint>

#include "text/utf_transcode.h"
#include "text/utf_transcode_step.h"

namespace qel {

// What a UTF-8 kernel did, as one integer: the units written, the terminator
// not counted, then from bit 32 on the stop, 0 when the input was read whole,
// else 1 + the offset of the sequence that stopped the conversion. An integer
// and not a record, so that the compiler, which splits records into their
// fields, still sees a kernel's call to another as the tail call it is.
using Utf8Outcome = uint64_t;

constexpr Utf8Outcome MakeUtf8Outcome(uint32_t units, uint32_t stop) noexcept {
  return units | (uint64_t{stop} << 32);
}

constexpr uint32_t UnitsOf(Utf8Outcome outcome) noexcept { return static_cast<uint32_t>(outcome); }

constexpr uint32_t StopOf(Utf8Outcome outcome) noexcept {
  return static_cast<uint32_t>(outcome >> 32);
}

struct TranscodeKernelTable {
  // Converts `length` bytes, at least one, and writes the terminator.
  Utf8Outcome (*utf8_to_utf16)(const uint8_t* source, uint32_t length, uint16_t* target) noexcept;
  // Writes `count` values from `source` at `out`; returns the position after the last unit.
  uint16_t* (*utf32_to_utf16)(const uint32_t* source, uint64_t count, uint16_t* out) noexcept;
  // Zero-extends `count` bytes into as many units; writes no terminator.
  void (*widen_ascii)(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept;
};

// One kernel of this build: its table, which runs only where `available()` says so.
struct TranscodeKernelRow {
  TranscodeKernel kernel;
  const char* name;  // the enumerator's, without its k
  bool (*available)() noexcept;
  const TranscodeKernelTable* table;
};

// The kernels this build has, plainest first: the transcoders take the last one available, and the
// first, which every processor runs, where no other is. One file a processor family defines it
// (utf_transcode_kernel_rows_*.cpp), the one the build picks with that family's kernel files.
struct TranscodeKernelRows {
  const TranscodeKernelRow* rows;
  size_t count;
};
extern const TranscodeKernelRows kTranscodeKernelRows;

// `available` of a kernel that every processor of its family runs.
inline bool OnEveryProcessor() noexcept { return true; }

// Writes the terminator where a kernel ended with `cursor`, and tells its outcome.
inline Utf8Outcome Close(const Utf8Cursor& cursor, const uint16_t* target) noexcept {
  *cursor.out = 0;
  const uint32_t stop = cursor.position == cursor.length ? 0 : cursor.position + 1;
  return MakeUtf8Outcome(static_cast<uint32_t>(cursor.out - target), stop);
}

// The table entry for a kernel that converts from a cursor: true at the end of the
// input, or false with the cursor on the sequence that stops the conversion.
template <bool (*convert)(Utf8Cursor& cursor) noexcept>
Utf8Outcome CursorUtf8Kernel(const uint8_t* source, uint32_t length, uint16_t* target) noexcept {
  Utf8Cursor cursor{source, length, 0, target};
  convert(cursor);
  return Close(cursor, target);
}

// Portable code, a machine word at a time; every build has it.
extern const TranscodeKernelTable kPortableKernels;

// The x86 kernels, in x86 builds only: SSE2 on every x86-64 and on a 32-bit processor only where
// ProcessorHasSse2(), SSSE3 only where ProcessorHasSsse3(), AVX2 only where ProcessorHasAvx2(),
// AVX-512 (x86-64 builds alone) only where ProcessorHasAvx512().
extern const TranscodeKernelTable kSse2Kernels;
extern const TranscodeKernelTable kSsse3Kernels;
extern const TranscodeKernelTable kAvx2Kernels;
extern const TranscodeKernelTable kAvx512Kernels;

}  // namespace qel

#endif  // QEL_TEXT_UTF_TRANSCODE_KERNELS_H_
