#ifndef QEL_HOST_SERVICES_H_
#define QEL_HOST_SERVICES_H_

// What the loader and the host's side of the services share.

#include <string>

#include "sim_host.h"

namespace qel::sim {

// The host the plug-in reaches through the resolver: the last one made or loaded; null when it
// is gone. Inline, as every service call reads it.
inline SimHost* active_host = nullptr;

// The host's side of the service `name` as the resolver offers it; null for a name the list does
// not hold or one the plug-in finds another way.
void* ServiceThroughResolver(const std::string& name);

}  // namespace qel::sim

#endif  // QEL_HOST_SERVICES_H_
