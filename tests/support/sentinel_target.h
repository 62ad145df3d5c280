#ifndef QEL_TESTS_SUPPORT_SENTINEL_TARGET_H_
#define QEL_TESTS_SUPPORT_SENTINEL_TARGET_H_

// Targets for the UTF-16 writers: every unit starts as a sentinel, and the units past the room a
// writer is given guard it, so that a write beyond what it should write shows after the call.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qel::testing {

constexpr uint16_t kSentinel = 0xAAAA;
constexpr size_t kGuardUnits = 8;

// `room` units for the writer and kGuardUnits past them, every one kSentinel.
std::vector<uint16_t> SentinelTarget(size_t room);

// The first unit at `from` or after it that is no longer kSentinel; nullopt when there is none.
std::optional<size_t> FirstWrittenFrom(const std::vector<uint16_t>& target, size_t from);

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_SENTINEL_TARGET_H_
