#ifndef QEL_ENTRY_PLUGIN_ENTRY_H_
#define QEL_ENTRY_PLUGIN_ENTRY_H_

#include "abi/handles.h"

namespace qel {

// Everything REALPluginMain does: keeps the resolver, learns the host's version,
// reports the interface version and runs the start sequence.
void StartPlugin(Resolver resolver) noexcept;

}  // namespace qel

#endif  // QEL_ENTRY_PLUGIN_ENTRY_H_
