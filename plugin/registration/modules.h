#ifndef QEL_REGISTRATION_MODULES_H_
#define QEL_REGISTRATION_MODULES_H_

#include <cstdint>

#include "abi/definitions.h"
#include "platform/zeroed_block.h"

namespace qel {

// Completes a module record (flag defaults, version) and hands it to the host.
void FinalizeAndRegisterModule(ModuleDefinition* record) noexcept;

// Global methods: a generated module on hosts from kFirstHostWithModules up to
// kFirstHostWithoutModules, one by one on the others.
void RegisterGlobalMethods(MethodDefinition* methods, HostWord count) noexcept;

// True for host versions from kFirstHostWithModules up to kFirstHostWithoutModules, where
// generated modules carry what the host would otherwise register directly; whether the host
// offers PluginRegisterModule is asked apart.
bool HostVersionUsesModules() noexcept;

// The module record the host was last given; null when the last one asked for could not be
// made or registered.
ModuleDefinition* CurrentModule() noexcept;

// A module record being built, freed on every way out until the host takes it.
using ScopedModuleRecord = ScopedZeroed<ModuleDefinition>;

// A zero-filled module record for the caller to hold. Null, after the warning, when memory is
// short; null silently on a host that cannot register modules, where the record would never be
// taken.
[[nodiscard]] ModuleDefinition* NewModuleRecord() noexcept;

// Names, lists and registers the held module; it carries `methods` and the Debugging property,
// and the host takes it. False, after the warning, when the name cannot be duplicated: the
// module then stays with its holder, unregistered.
bool FillAndRegisterModule(ScopedModuleRecord& module, const char* name, MethodDefinition* methods,
                           HostWord count) noexcept;

constexpr uint64_t kModuleNameBytes = 100;
// Every method a generated module carries is global: it is called, or extends its class,
// without the module's name.
constexpr MemberFlags kGeneratedMethodScope = kScopeGlobal;
constexpr const char* kModuleAllocationWarning =
    "Warning: Failed to allocate memory for module definition.";
constexpr const char* kMethodAllocationWarning =
    "Warning: Failed to allocate memory for method definitions.";

}  // namespace qel

#endif  // QEL_REGISTRATION_MODULES_H_
