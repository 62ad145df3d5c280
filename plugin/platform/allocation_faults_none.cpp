/*
 * Answers false for either kind of allocation and counts none.
 */
#include "platform/allocation_faults.h"

namespace qel {

bool AllocationFails(AllocationKind) noexcept { return false; }

}  // namespace qel
