#ifndef QEL_PLATFORM_ALLOCATION_FAULTS_H_
#define QEL_PLATFORM_ALLOCATION_FAULTS_H_

// Lets tests make one chosen allocation fail. The shipped library answers
// "never"; only the platform library that tests link can be told otherwise.

#include <cstdint>

namespace qel {

enum class AllocationKind { kZeroedBlock, kTextDuplicate };

// Counts the allocation and says whether it is to fail.
bool AllocationFails(AllocationKind kind) noexcept;

// From now on the `nth` allocation of `kind` fails (1 is the next one; 0 fails none), and the
// count starts again from zero.
void FailAllocationForTesting(AllocationKind kind, int64_t nth) noexcept;
// Allocations of `kind` since the last FailAllocationForTesting.
int64_t AllocationsForTesting(AllocationKind kind) noexcept;

}  // namespace qel

#endif  // QEL_PLATFORM_ALLOCATION_FAULTS_H_
