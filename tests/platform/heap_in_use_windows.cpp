#include <windows.h>

#include <vector>

#include "platform/heap_in_use.h"

namespace qel::testing {

// The C runtime's heap is one of the process's heaps, so walking them all counts what malloc
// hands out as well as what the system keeps for loaded libraries.
int64_t HeapBytesInUse() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  int64_t in_use = 0;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) in_use += entry.cbData;
    }
    HeapUnlock(heap);
  }
  return in_use;
}

}  // namespace qel::testing
