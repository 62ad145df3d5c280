#ifndef QEL_REGISTRATION_MODULES_H_
#define QEL_REGISTRATION_MODULES_H_

#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// Completes a module record (flag defaults, version) and hands it to the host.
void FinalizeAndRegisterModule(ModuleDefinition* record) noexcept;

// Global methods: a generated module on hosts from 2013.0 up to 3000.0, one by
// one on the others.
void RegisterGlobalMethods(MethodDefinition* methods, uint64_t count) noexcept;

// True where generated modules carry what a host would otherwise register directly.
bool HostTakesModules() noexcept;

// The module record most recently requested; null when it could not be made or registered.
ModuleDefinition* CurrentModule() noexcept;

// Allocates a zero-filled module record for good and makes it the current module.
// Null, after the warning, when memory is short; null silently on a host that cannot
// register modules, where the record would never be taken.
ModuleDefinition* NewCurrentModule() noexcept;

// Releases the current module, which the host never saw, and clears it.
void DropCurrentModule() noexcept;

// Names, lists and registers a module from NewCurrentModule; the module carries
// `methods` and the Debugging property. False, after the warning, when the name
// cannot be duplicated: the module is then not registered.
bool FillAndRegisterModule(ModuleDefinition* module, const char* name, MethodDefinition* methods,
                           uint64_t count) noexcept;

constexpr uint64_t kModuleNameBytes = 100;
// Set on every method a generated module carries.
constexpr MemberFlags kModuleMemberFlag = 0x10;
constexpr const char* kModuleAllocationWarning =
    "Warning: Failed to allocate memory for module definition.";
constexpr const char* kMethodAllocationWarning =
    "Warning: Failed to allocate memory for method definitions.";

}  // namespace qel

#endif  // QEL_REGISTRATION_MODULES_H_
