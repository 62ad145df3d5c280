#include "text/utf_transcode.h"

#include <atomic>

#include "diagnostics/debug_log.h"
#include "text/processor_features.h"
#include "text/utf_transcode_kernels.h"
#include "text/utf_transcode_step.h"

namespace qel {

// clang-format off
const uint8_t Utf8TrailCount[256] = {  // 16 entries a row
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x50
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x70
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xA0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xB0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xC0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xD0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 0xE0
    3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,  // 0xF0
};
// clang-format on

const uint32_t Utf8DecodeOffsets[6] = {
    0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080,
};

namespace {

#if defined(__SSE2__)
const TranscodeKernelTable* BestKernels() noexcept {
  return ProcessorHasSsse3() ? &kSsse3Kernels : &kSse2Kernels;
}
#else
const TranscodeKernelTable* BestKernels() noexcept { return &kPortableKernels; }
#endif

// Null until the first conversion asks the processor; written again only by tests.
std::atomic<const TranscodeKernelTable*> g_kernels{nullptr};

const TranscodeKernelTable& Kernels() noexcept {
  const TranscodeKernelTable* kernels = g_kernels.load(std::memory_order_relaxed);
  if (kernels == nullptr) {
    kernels = BestKernels();
    g_kernels.store(kernels, std::memory_order_relaxed);
  }
  return *kernels;
}

// The table of `kernel`, or null where this build or processor lacks it.
const TranscodeKernelTable* KernelsOf(TranscodeKernel kernel) noexcept {
  switch (kernel) {
    case TranscodeKernel::kDetect:
      return BestKernels();
    case TranscodeKernel::kScalar:
      return &kPortableKernels;
#if defined(__SSE2__)
    case TranscodeKernel::kSse2:
      return &kSse2Kernels;
    case TranscodeKernel::kSsse3:
      return ProcessorHasSsse3() ? &kSsse3Kernels : nullptr;
#endif
    default:
      return nullptr;
  }
}

}  // namespace

bool IsLegalUtf8(const uint8_t* sequence, uint32_t length) noexcept {
  return Utf8SequenceIsLegal(sequence, length);
}

uint64_t Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* target) noexcept {
  uint16_t* out = Kernels().utf32_to_utf16(source, count, target);
  *out = 0;
  return static_cast<uint64_t>(out - target);
}

uint32_t Utf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept {
  bool read_whole = false;
  return Utf8ToUtf16WithStop(source, length, target, &read_whole);
}

uint32_t Utf8ToUtf16WithStop(const uint8_t* source, uint32_t length, uint16_t* target,
                             bool* read_whole) noexcept {
  *read_whole = true;
  if (length == 0) {
    if (target != nullptr) *target = 0;
    return 0;
  }
  Utf8Cursor cursor{source, length, 0, target};
  const bool whole = Kernels().utf8_to_utf16(cursor);
  *read_whole = whole;
  if (!whole && IsDebugging()) LogMessageCount("Illegal UTF-8 sequence!", cursor.position);
  *cursor.out = 0;
  return static_cast<uint32_t>(cursor.out - target);
}

void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
  Kernels().widen_ascii(bytes, count, units);
}

bool SetTranscodeKernelForTesting(TranscodeKernel kernel) noexcept {
  const TranscodeKernelTable* kernels = KernelsOf(kernel);
  if (kernels == nullptr) return false;
  g_kernels.store(kernels, std::memory_order_relaxed);
  return true;
}

}  // namespace qel
