#ifndef QEL_API_FINDER_SELECTION_H_
#define QEL_API_FINDER_SELECTION_H_

#include <cstddef>
#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside a FinderSelectionKVX instance.
struct FinderSelectionData {
  HostInteger last_error;  // LastError
  HostWord unused[5];
};
static_assert(sizeof(FinderSelectionData) == ByWord(48, 24));
static_assert(offsetof(FinderSelectionData, last_error) == 0);

extern ClassDefinition FinderSelectionClass;

}  // namespace qel

#endif  // QEL_API_FINDER_SELECTION_H_
