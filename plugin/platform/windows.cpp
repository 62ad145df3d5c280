#include <windows.h>

#include <cstdint>

#include "platform/platform.h"

namespace qel {

void* AllocZeroed(int64_t bytes) noexcept {
  if (bytes <= 0) return nullptr;
  return GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes));
}

void FreeZeroed(void* block) noexcept {
  if (block != nullptr) GlobalFree(block);
}

void WriteDebugString(const char* text) noexcept { OutputDebugStringA(text); }

}  // namespace qel
