/*
 * Takes the heap figure from glibc's malloc statistics.
 */
#include <malloc.h>

#include "platform/heap_in_use.h"

namespace qel::testing {

// mallinfo2's fields are size_t; mallinfo's int ones wrap past 2 GiB.
int64_t HeapBytesInUse() { return static_cast<int64_t>(mallinfo2().uordblks); }

}  // namespace qel::testing
