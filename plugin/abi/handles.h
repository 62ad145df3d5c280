#ifndef QEL_ABI_HANDLES_H_
#define QEL_ABI_HANDLES_H_

// What crosses the host boundary by address: the host's handles, its resolver and the
// plug-in's one export.

namespace qel {

// Handles the host hands out; the plug-in never looks inside them.
struct HostStringOpaque;
struct HostObjectOpaque;
using HostString = HostStringOpaque*;
using HostObject = HostObjectOpaque*;

// Turns a service name into the host's address for it, or null.
using Resolver = void* (*)(const char* name);

// REALPluginMain, the one name the host looks up in the plug-in.
using PluginMain = void (*)(Resolver resolver);

}  // namespace qel

#endif  // QEL_ABI_HANDLES_H_
