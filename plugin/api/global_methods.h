#ifndef QEL_API_GLOBAL_METHODS_H_
#define QEL_API_GLOBAL_METHODS_H_

#include "abi/definitions.h"

namespace qel {

// The plug-in's global functions, one record each.
extern const DefinitionList<MethodDefinition> GlobalMethodTable;

}  // namespace qel

#endif  // QEL_API_GLOBAL_METHODS_H_
