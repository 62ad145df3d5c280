#ifndef QEL_SERVICES_SCOPED_HOST_OBJECT_H_
#define QEL_SERVICES_SCOPED_HOST_OBJECT_H_

#include "abi/handles.h"
#include "platform/scoped_generic.h"
#include "services/host_services.h"

namespace qel {

struct HostObjectTraits {
  static HostObject InvalidValue() noexcept { return nullptr; }
  static void Free(HostObject object) noexcept { REALUnlockObject(object); }
};

// Owns one reference to a host object, a new instance or a lock taken, and gives it back
// however the scope is left, unless released.
using ScopedHostObject = ScopedGeneric<HostObject, HostObjectTraits>;

}  // namespace qel

#endif  // QEL_SERVICES_SCOPED_HOST_OBJECT_H_
