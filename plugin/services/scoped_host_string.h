#ifndef QEL_SERVICES_SCOPED_HOST_STRING_H_
#define QEL_SERVICES_SCOPED_HOST_STRING_H_

#include "abi/handles.h"
#include "platform/scoped_generic.h"
#include "services/host_services.h"

namespace qel {

// Owns one reference to a host string and gives it back however the scope is
// left, a failure passing through included, unless released as a result.
using ScopedHostString = ScopedGeneric<HostString, HandleTraits<HostString, REALUnlockString>>;

}  // namespace qel

#endif  // QEL_SERVICES_SCOPED_HOST_STRING_H_
