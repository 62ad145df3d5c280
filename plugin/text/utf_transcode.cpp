#include "text/utf_transcode.h"

#include <atomic>
#include <cstring>

#include "diagnostics/debug_log.h"
#include "text/utf_transcode_step.h"
#include "text/utf_transcode_x86.h"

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

// A TranscodeKernel; kDetect until the first conversion asks the processor.
std::atomic<int32_t> g_kernel{0};

TranscodeKernel BestKernel() noexcept {
#if defined(__SSE2__)
  return ProcessorHasSsse3() ? TranscodeKernel::kSsse3 : TranscodeKernel::kSse2;
#else
  return TranscodeKernel::kScalar;
#endif
}

TranscodeKernel Kernel() noexcept {
  int32_t kernel = g_kernel.load(std::memory_order_relaxed);
  if (kernel == 0) {
    kernel = static_cast<int32_t>(BestKernel());
    g_kernel.store(kernel, std::memory_order_relaxed);
  }
  return static_cast<TranscodeKernel>(kernel);
}

bool PortableUtf8ToUtf16(Utf8Cursor& cursor) noexcept {
  const uint8_t* const source = cursor.source;
  const uint32_t length = cursor.length;
  uint32_t position = cursor.position;
  uint16_t* out = cursor.out;
  while (position < length) {
    // Eight ASCII bytes at a time, tested as one word; else step through those eight.
    uint32_t stop = length;
    if (length - position >= 8) {
      uint64_t word = 0;
      std::memcpy(&word, source + position, sizeof word);
      if ((word & 0x8080808080808080) == 0) {
        for (uint32_t i = 0; i < 8; ++i) out[i] = source[position + i];
        position += 8;
        out += 8;
        continue;
      }
      stop = position + 8;
    }
    if (!Utf8StepsUntil(stop, cursor, position, out)) return false;
  }
  cursor.position = position;
  cursor.out = out;
  return true;
}

}  // namespace

bool IsLegalUtf8(const uint8_t* sequence, uint32_t length) noexcept {
  return Utf8SequenceIsLegal(sequence, length);
}

uint64_t Utf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* target) noexcept {
  uint16_t* out = target;
  switch (Kernel()) {
#if defined(__SSE2__)
    case TranscodeKernel::kSsse3:
    case TranscodeKernel::kSse2:
      out = Sse2Utf32ToUtf16(source, count, out);
      break;
#endif
    default:
      for (uint64_t i = 0; i < count; ++i) out = PutUtf16(source[i], out);
      break;
  }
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
  bool whole = false;
  switch (Kernel()) {
#if defined(__SSE2__)
    case TranscodeKernel::kSsse3:
      whole = Ssse3Utf8ToUtf16(cursor);
      break;
    case TranscodeKernel::kSse2:
      whole = Sse2Utf8ToUtf16(cursor);
      break;
#endif
    default:
      whole = PortableUtf8ToUtf16(cursor);
      break;
  }
  *read_whole = whole;
  if (!whole && IsDebugging()) LogMessageCount("Illegal UTF-8 sequence!", cursor.position);
  *cursor.out = 0;
  return static_cast<uint32_t>(cursor.out - target);
}

void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
#if defined(__SSE2__)
  Sse2WidenAscii(bytes, count, units);
#else
  for (uint64_t i = 0; i < count; ++i) units[i] = bytes[i];
#endif
}

bool SetTranscodeKernelForTesting(TranscodeKernel kernel) noexcept {
  if (kernel < TranscodeKernel::kDetect || kernel > BestKernel()) return false;
  g_kernel.store(static_cast<int32_t>(kernel), std::memory_order_relaxed);
  return true;
}

}  // namespace qel
