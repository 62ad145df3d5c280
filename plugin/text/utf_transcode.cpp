#include "text/utf_transcode.h"

#include <atomic>
#include <cstddef>

#include "diagnostics/debug_log.h"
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

// The last row this processor can run; the first runs on every one.
const TranscodeKernelRow& BestKernel() noexcept {
  const TranscodeKernelRows& kernels = kTranscodeKernelRows;
  for (size_t i = kernels.count - 1; i > 0; --i) {
    if (kernels.rows[i].available()) return kernels.rows[i];
  }
  return kernels.rows[0];
}

// The first row that `matches`, or null.
template <typename Matches>
const TranscodeKernelRow* FindRow(Matches matches) noexcept {
  const TranscodeKernelRows& kernels = kTranscodeKernelRows;
  for (size_t i = 0; i < kernels.count; ++i) {
    if (matches(kernels.rows[i])) return &kernels.rows[i];
  }
  return nullptr;
}

// The row of `kernel`, or null where this build lacks it.
const TranscodeKernelRow* RowOf(TranscodeKernel kernel) noexcept {
  return FindRow([kernel](const TranscodeKernelRow& row) { return row.kernel == kernel; });
}

Utf8Outcome ChoosingUtf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept;
uint16_t* ChoosingUtf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept;
void ChoosingWidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept;

// Stands in until the first conversion, which asks the processor and replaces it.
const TranscodeKernelTable kChoosingKernels = {
    ChoosingUtf8ToUtf16,
    ChoosingUtf32ToUtf16,
    ChoosingWidenAscii,
};

// Written by the first conversion, and again only by tests.
std::atomic<const TranscodeKernelTable*> g_kernels{&kChoosingKernels};

const TranscodeKernelTable& Kernels() noexcept {
  return *g_kernels.load(std::memory_order_relaxed);
}

const TranscodeKernelRow& Choose() noexcept {
  const TranscodeKernelRow& best = BestKernel();
  g_kernels.store(best.table, std::memory_order_relaxed);
  return best;
}

Utf8Outcome ChoosingUtf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept {
  return Choose().table->utf8_to_utf16(source, length, target);
}

uint16_t* ChoosingUtf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* out) noexcept {
  return Choose().table->utf32_to_utf16(source, count, out);
}

void ChoosingWidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
  Choose().table->widen_ascii(bytes, count, units);
}

// The debug line of a conversion stopped at `offset`, out of the common path.
[[gnu::noinline]] void ReportStop(uint32_t offset) noexcept {
  if (IsDebugging()) LogMessageCount("Illegal UTF-8 sequence!", offset);
}

// Both UTF-8 entry points, so that the one without the stop flag keeps no flag in memory.
[[gnu::always_inline]] inline uint32_t ConvertUtf8(const uint8_t* source, uint32_t length,
                                                   uint16_t* target, bool* read_whole) noexcept {
  if (length == 0) {
    *read_whole = true;
    if (target != nullptr) *target = 0;
    return 0;
  }
  const Utf8Outcome done = Kernels().utf8_to_utf16(source, length, target);
  const uint32_t stop = StopOf(done);
  *read_whole = stop == 0;
  if (stop != 0) ReportStop(stop - 1);
  return UnitsOf(done);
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
  return ConvertUtf8(source, length, target, &read_whole);
}

uint32_t Utf8ToUtf16WithStop(const uint8_t* source, uint32_t length, uint16_t* target,
                             bool* read_whole) noexcept {
  return ConvertUtf8(source, length, target, read_whole);
}

void WidenAscii(const uint8_t* bytes, uint64_t count, uint16_t* units) noexcept {
  Kernels().widen_ascii(bytes, count, units);
}

bool SetTranscodeKernelForTesting(TranscodeKernel kernel) noexcept {
  if (kernel == TranscodeKernel::kDetect) {
    g_kernels.store(BestKernel().table, std::memory_order_relaxed);
    return true;
  }
  const TranscodeKernelRow* row = RowOf(kernel);
  if (row == nullptr || !row->available()) return false;
  g_kernels.store(row->table, std::memory_order_relaxed);
  return true;
}

const char* TranscodeKernelName(TranscodeKernel kernel) noexcept {
  const TranscodeKernelRow* row = RowOf(kernel);
  return row == nullptr ? "Detect" : row->name;
}

TranscodeKernel TranscodeKernelInUse() noexcept {
  const TranscodeKernelTable* table = g_kernels.load(std::memory_order_relaxed);
  if (table == &kChoosingKernels) return Choose().kernel;
  const TranscodeKernelRow* row =
      FindRow([table](const TranscodeKernelRow& candidate) { return candidate.table == table; });
  return row == nullptr ? TranscodeKernel::kDetect : row->kernel;
}

}  // namespace qel
