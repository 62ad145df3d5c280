/*
 * Makes guarded target buffers and finds the first changed unit; a unit written with the
 * sentinel's own value goes unnoticed.
 */
#include "support/sentinel_target.h"

namespace qel::testing {

std::vector<uint16_t> SentinelTarget(size_t room) {
  return std::vector<uint16_t>(room + kGuardUnits, kSentinel);
}

std::optional<size_t> FirstWrittenFrom(const std::vector<uint16_t>& target, size_t from) {
  for (size_t i = from; i < target.size(); ++i) {
    if (target[i] != kSentinel) return i;
  }
  return std::nullopt;
}

}  // namespace qel::testing
