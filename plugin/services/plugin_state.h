#ifndef QEL_SERVICES_PLUGIN_STATE_H_
#define QEL_SERVICES_PLUGIN_STATE_H_

// Process-wide state that the entry sets once and everything else reads. Plain values: the host
// calls no member before the entry has returned, and starts its threads after that.

#include <cstdint>

#include "abi/handles.h"

namespace qel {

Resolver HostResolver() noexcept;       // null until the entry has run
double HostVersion() noexcept;          // 0.0 until the host has answered
uint32_t PluginApiVersion() noexcept;   // 15 until the entry has run
const char* PluginIdentity() noexcept;  // the short name, once recorded

// The plug-in interface version a host of this version speaks, by kApiVersionSteps.
uint32_t ApiVersionForHost(double host_version) noexcept;

// Written by the entry only.
void StoreHostResolver(Resolver resolver) noexcept;
void StoreHostVersion(double version) noexcept;
void StorePluginApiVersion(uint32_t version) noexcept;
void StorePluginIdentity(const char* short_name) noexcept;

// Back to the state at load, as seen by a host of the given version.
void ResetPluginStateForTesting(Resolver resolver, double host_version) noexcept;

}  // namespace qel

#endif  // QEL_SERVICES_PLUGIN_STATE_H_
