/*
 * Pairs strdup with free, so text from DuplicateText goes back through FreeText, which also
 * accepts null.
 */
#include <cstdlib>
#include <cstring>

#include "platform/allocation_faults.h"
#include "platform/platform.h"

namespace qel {

char* DuplicateText(const char* text) noexcept {
  if (AllocationFails(AllocationKind::kTextDuplicate)) return nullptr;
  return strdup(text);
}

void FreeText(char* text) noexcept { std::free(text); }

}  // namespace qel
