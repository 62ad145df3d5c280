#ifndef QEL_TESTS_PLATFORM_HEAP_IN_USE_H_
#define QEL_TESTS_PLATFORM_HEAP_IN_USE_H_

#include <cstdint>

namespace qel::testing {

// Bytes the process's heaps hand out and have not taken back, now: on Windows every heap of the
// process walked (wine reports private bytes as 0), on Linux what malloc counts in use.
int64_t HeapBytesInUse();

}  // namespace qel::testing

#endif  // QEL_TESTS_PLATFORM_HEAP_IN_USE_H_
