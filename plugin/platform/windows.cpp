#include <windows.h>
// windows.h first: the shell's header builds on it.
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>
#include <cstring>

#include "platform/allocation_faults.h"
#include "platform/platform.h"
#include "platform/scoped_generic.h"

namespace qel {
namespace {

// One count of COM on the calling thread, given back by CoUninitialize; false holds none.
struct ComCountTraits {
  static bool InvalidValue() noexcept { return false; }
  static void Free(bool /*counted*/) noexcept { CoUninitialize(); }
};
using ScopedComCount = ScopedGeneric<bool, ComCountTraits>;

// The shell needs COM on the calling thread, which may have none. S_OK and S_FALSE each add a
// count to give back; a thread in the multi-threaded apartment (RPC_E_CHANGED_MODE) keeps it as
// it is, and so does one where COM fails.
[[nodiscard]] bool AddSingleThreadedApartmentCount() noexcept {
  return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

}  // namespace

void* AllocZeroed(int64_t bytes) noexcept {
  if (bytes <= 0 || AllocationFails(AllocationKind::kZeroedBlock)) return nullptr;
  return GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes));
}

void FreeZeroed(void* block) noexcept {
  if (block != nullptr) GlobalFree(block);
}

void WriteDebugString(const char* text) noexcept { OutputDebugStringA(text); }

// The icon handle first is a pointer: 4 bytes less on 32-bit Windows.
static_assert(sizeof(SHFILEINFOW) == (sizeof(void*) == 8 ? 696 : 692));
static_assert(sizeof(SHFILEINFOW{}.szTypeName) == kTypeNameUnits * sizeof(uint16_t));

void ShellTypeName(const uint16_t* path, uint16_t (&type_name)[kTypeNameUnits]) noexcept {
  SHFILEINFOW info;
  std::memset(&info, 0, sizeof info);
  const ScopedComCount com(AddSingleThreadedApartmentCount());
  // The type name alone: the shell then looks at the file itself.
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(path), 0, &info, sizeof info, SHGFI_TYPENAME);
  std::memcpy(type_name, info.szTypeName, sizeof type_name);
}

}  // namespace qel
