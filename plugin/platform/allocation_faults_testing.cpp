/*
 * Counts allocations by kind and fails the one a test has chosen.
 */
#include <atomic>

#include "platform/allocation_faults.h"

namespace qel {
namespace {

// Counted by every thread that allocates; the count orders nothing else.
struct Counter {
  std::atomic<int64_t> made{0};
  std::atomic<int64_t> failing{0};  // 0: none
};

// Indexed by the enumerator's value: a third AllocationKind needs a third element.
Counter counters[2];

Counter& CounterOf(AllocationKind kind) noexcept { return counters[static_cast<int>(kind)]; }

}  // namespace

bool AllocationFails(AllocationKind kind) noexcept {
  Counter& counter = CounterOf(kind);
  // fetch_add returns the count before this call, hence the 1: with failing at 2, the second call
  // compares 1 + 1 and fails, the third passes. The sum starts at 1, so 0 matches nothing.
  return counter.made.fetch_add(1, std::memory_order_relaxed) + 1 ==
         counter.failing.load(std::memory_order_relaxed);
}

void FailAllocationForTesting(AllocationKind kind, int64_t nth) noexcept {
  Counter& counter = CounterOf(kind);
  counter.made.store(0, std::memory_order_relaxed);
  counter.failing.store(nth, std::memory_order_relaxed);
}

int64_t AllocationsForTesting(AllocationKind kind) noexcept {
  return CounterOf(kind).made.load(std::memory_order_relaxed);
}

}  // namespace qel
