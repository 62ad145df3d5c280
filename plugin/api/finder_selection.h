#ifndef QEL_API_FINDER_SELECTION_H_
#define QEL_API_FINDER_SELECTION_H_

#include <cstddef>
#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside a FinderSelectionKVX instance.
struct FinderSelectionData {
  int64_t last_error;  // LastError
  uint8_t unused[40];
};
static_assert(sizeof(FinderSelectionData) == 48);
static_assert(offsetof(FinderSelectionData, last_error) == 0);

extern ClassDefinition FinderSelectionClass;

}  // namespace qel

#endif  // QEL_API_FINDER_SELECTION_H_
