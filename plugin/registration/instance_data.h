#ifndef QEL_REGISTRATION_INSTANCE_DATA_H_
#define QEL_REGISTRATION_INSTANCE_DATA_H_

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside an instance of a registered class.
template <typename Data>
Data* InstanceData(HostObject instance, const ClassDefinition& record) noexcept {
  return reinterpret_cast<Data*>(reinterpret_cast<char*>(instance) + record.data_offset);
}

}  // namespace qel

#endif  // QEL_REGISTRATION_INSTANCE_DATA_H_
