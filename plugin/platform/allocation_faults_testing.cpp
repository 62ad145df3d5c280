#include "platform/allocation_faults.h"

namespace qel {
namespace {

struct Counter {
  int64_t made = 0;
  int64_t failing = 0;  // 0: none
};

Counter counters[2];

Counter& CounterOf(AllocationKind kind) noexcept { return counters[static_cast<int>(kind)]; }

}  // namespace

bool AllocationFails(AllocationKind kind) noexcept {
  Counter& counter = CounterOf(kind);
  return ++counter.made == counter.failing;
}

void FailAllocationForTesting(AllocationKind kind, int64_t nth) noexcept {
  CounterOf(kind) = Counter{0, nth};
}

int64_t AllocationsForTesting(AllocationKind kind) noexcept { return CounterOf(kind).made; }

}  // namespace qel
