#ifndef QEL_REGISTRATION_INSTANCE_DATA_H_
#define QEL_REGISTRATION_INSTANCE_DATA_H_

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside an instance of a registered class. The host places it on a boundary
// of its word at least, which every load of its fields needs, 32-bit ARM's 8-byte ones too.
template <typename Data>
Data* InstanceData(HostObject instance, const ClassDefinition& record) noexcept {
  return static_cast<Data*>(
      static_cast<void*>(reinterpret_cast<char*>(instance) + record.data_offset));
}

}  // namespace qel

#endif  // QEL_REGISTRATION_INSTANCE_DATA_H_
