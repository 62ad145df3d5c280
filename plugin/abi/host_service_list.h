#ifndef QEL_ABI_HOST_SERVICE_LIST_H_
#define QEL_ABI_HOST_SERVICE_LIST_H_

// Every service the host offers the plug-in, as X(name, result, parameters, found): the name the
// plug-in asks for, the C signature both sides compile against, and where the plug-in finds it.
// A row that the plug-in calls on some hosts only is marked with the versions of
// abi/host_versions.h that choose. Every service, like every member, accessor, constructor and
// destructor the plug-in registers and REALPluginMain itself, uses the C calling convention, the
// default of both compilers on every part (on 32-bit Windows too: no __stdcall anywhere).
// An `Integer` the host takes or answers is a HostInteger, its word.

#include <cstdint>

#include "abi/data_model.h"
#include "abi/definitions.h"
#include "abi/handles.h"
#include "abi/string_data.h"
#include "abi/text_encoding.h"

namespace qel {

// A Boolean the host answers: a whole word of which only the lowest byte counts.
using HostBooleanWord = HostWord;

enum class FoundThrough {
  kResolver,      // through the resolver REALPluginMain is given
  kGlobalMethod,  // through REALLoadGlobalMethod, by its declaration
};

// The declaration REALLoadGlobalMethod finds LenB by, in no module.
constexpr const char* kLenBDeclaration = "LenB( s as string ) as integer";

}  // namespace qel

// clang-format off
#define QEL_HOST_SERVICES(X)                                                                      \
  /* Its answer is what each version of abi/host_versions.h is compared with. */                  \
  X(REALGetRBVersion, double, (), kResolver)                                                      \
  /* Told the interface version of kApiVersionSteps that the host reaches. */                     \
  X(RegisterPluginVersion, void, (uint32_t), kResolver)                                           \
  /* Registered flags change at kFirstHostWithConsoleSafe and kFirstHostWithTargets. */           \
  X(PluginRegisterClass, void, (ClassDefinition*), kResolver)                                     \
  /* Below kFirstHostWithModules and from kFirstHostWithoutModules on. */                         \
  X(PluginRegisterClassExtension, void, (ClassDefinition*), kResolver)                            \
  /* Below kFirstHostWithModules and from kFirstHostWithoutModules on. */                         \
  X(PluginRegisterMethod, void, (MethodDefinition*), kResolver)                                   \
  /* From kFirstHostWithModules up to, not including, kFirstHostWithoutModules. */                \
  X(PluginRegisterModule, void, (ModuleDefinition*), kResolver)                                   \
  /* Below kFirstHostBuildingWithEncoding. */                                                     \
  X(REALBuildString, HostString, (const void*, uint32_t), kResolver)                              \
  /* From kFirstHostBuildingWithEncoding on; UTF-32 from kFirstHostTakingUtf32. */                \
  X(REALBuildStringWithEncoding, HostString, (const void*, uint32_t, TextEncoding), kResolver)    \
  X(REALConvertString, HostString, (HostString, TextEncoding), kResolver)                         \
  /* Below kFirstHostBuildingWithEncoding, after REALBuildString. */                              \
  X(REALSetStringEncoding, void, (HostString, TextEncoding), kResolver)                           \
  X(REALGetStringEncoding, TextEncoding, (HostString), kResolver)                                 \
  X(PluginGetStringData, HostBooleanWord, (HostString, TextEncoding, StringData*), kResolver)     \
  X(PluginDisposeStringData, void, (StringData*), kResolver)                                      \
  X(StringGetCString, const char*, (HostString), kResolver)                                       \
  X(REALLoadGlobalMethod, void*, (const char* module, const char* declaration), kResolver)        \
  X(LenB, HostInteger, (HostString), kGlobalMethod)                                               \
  X(REALLockString, void, (HostString), kResolver)                                                \
  X(REALUnlockString, void, (HostString), kResolver)                                              \
  X(REALLockObject, void, (HostObject), kResolver)                                                \
  X(REALUnlockObject, void, (HostObject), kResolver)                                              \
  X(PluginNewInstance, HostObject, (const char* class_name), kResolver)                           \
  X(REALSetPropValueString, HostBooleanWord, (HostObject, const char*, HostString), kResolver)    \
  X(REALSetPropValueInteger, HostBooleanWord, (HostObject, const char*, HostInteger), kResolver)  \
  X(RuntimeRaiseException, void, (HostObject), kResolver)                                         \
  X(REALpathFromFolderItem, HostString, (HostObject), kResolver)
// clang-format on

// The C type of each service, by its name: service_function::REALBuildString. A name and a
// parameter list cannot stand in parentheses.
namespace qel::service_function {
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QEL_SERVICE_FUNCTION_TYPE(name, result, parameters, found) \
  using name = result(*) parameters;
// NOLINTEND(bugprone-macro-parentheses)
QEL_HOST_SERVICES(QEL_SERVICE_FUNCTION_TYPE)
#undef QEL_SERVICE_FUNCTION_TYPE
}  // namespace qel::service_function

#endif  // QEL_ABI_HOST_SERVICE_LIST_H_
