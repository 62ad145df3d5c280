#ifndef QEL_SERVICES_SCOPED_HOST_OBJECT_H_
#define QEL_SERVICES_SCOPED_HOST_OBJECT_H_

#include "abi/handles.h"
#include "platform/scoped_generic.h"
#include "services/host_services.h"

namespace qel {

// Owns one reference to a host object, a new instance or a lock taken, and gives it back
// however the scope is left, unless released.
using ScopedHostObject = ScopedGeneric<HostObject, HandleTraits<HostObject, REALUnlockObject>>;

}  // namespace qel

#endif  // QEL_SERVICES_SCOPED_HOST_OBJECT_H_
