#ifndef QEL_SERVICES_SCOPED_STRING_DATA_H_
#define QEL_SERVICES_SCOPED_STRING_DATA_H_

#include "abi/string_data.h"
#include "platform/scoped_generic.h"
#include "services/host_services.h"

namespace qel {

// Holds a record that PluginGetStringData filled and hands it back once, unless released.
using ScopedStringData =
    ScopedGeneric<StringData*, HandleTraits<StringData*, PluginDisposeStringData>>;

}  // namespace qel

#endif  // QEL_SERVICES_SCOPED_STRING_DATA_H_
