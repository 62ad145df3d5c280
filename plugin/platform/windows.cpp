#include <windows.h>
// windows.h first: the shell's header builds on it.
#include <shellapi.h>

#include <cstdint>
#include <cstring>

#include "platform/allocation_faults.h"
#include "platform/platform.h"

namespace qel {

void* AllocZeroed(int64_t bytes) noexcept {
  if (bytes <= 0 || AllocationFails(AllocationKind::kZeroedBlock)) return nullptr;
  return GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes));
}

void FreeZeroed(void* block) noexcept {
  if (block != nullptr) GlobalFree(block);
}

void WriteDebugString(const char* text) noexcept { OutputDebugStringA(text); }

static_assert(sizeof(SHFILEINFOW) == 696);
static_assert(sizeof(SHFILEINFOW{}.szTypeName) == kTypeNameUnits * sizeof(uint16_t));

void ShellTypeName(const uint16_t* path, uint16_t (&type_name)[kTypeNameUnits]) noexcept {
  SHFILEINFOW info;
  std::memset(&info, 0, sizeof info);
  // The type name alone: the shell then looks at the file itself.
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(path), 0, &info, sizeof info, SHGFI_TYPENAME);
  std::memcpy(type_name, info.szTypeName, sizeof type_name);
}

}  // namespace qel
