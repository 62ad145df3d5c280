#ifndef QEL_HOST_RECORD_SNAPSHOTS_H_
#define QEL_HOST_RECORD_SNAPSHOTS_H_

// Copies of the plug-in's definition records, taken when it registers them: what a record held
// then stays readable after the plug-in changes or frees it.

#include "abi/definitions.h"
#include "registration_records.h"

namespace qel::sim {

PropertyRecord Snapshot(const PropertyDefinition& p);
MethodRecord Snapshot(const MethodDefinition& m);
ClassRecord Snapshot(const ClassDefinition& c);
ModuleRecord Snapshot(const ModuleDefinition& m);

}  // namespace qel::sim

#endif  // QEL_HOST_RECORD_SNAPSHOTS_H_
