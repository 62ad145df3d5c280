#ifndef QEL_SERVICES_HOST_SERVICES_H_
#define QEL_SERVICES_HOST_SERVICES_H_

// One wrapper per host service, named as the host names it. Each binds its
// service on first use and keeps it; while the host lacks the service the
// wrapper answers null, false, 0 or nothing, and asks again next time.
// A service that hands over a new string, object or string data is called
// whenever the host has it; where the host lacks the service that takes it
// back, the release does nothing and the host keeps what it handed over.
// Whatever a service throws passes through: REALBuildUnicodeString catches it.

#include <cstdint>
#include <optional>

#include "abi/definitions.h"
#include "abi/handles.h"
#include "abi/string_data.h"
#include "abi/text_encoding.h"

namespace qel {

// No number the host gives an encoding: a string's encoding when the host cannot tell it.
// Unlike 0 (MacRoman) or kREALTextEncodingUnknown, it leaves reading the bytes to the host.
constexpr TextEncoding kEncodingNotGiven = 0xFFFFFFFF;

// The start sequence's: asked of the resolver each time, never kept.
std::optional<double> REALGetRBVersion();  // nullopt while the host lacks it
void RegisterPluginVersion(uint32_t version);

// Registration, during the start sequence only.
void PluginRegisterClass(ClassDefinition* record);
void PluginRegisterClassExtension(ClassDefinition* record);
void PluginRegisterMethod(MethodDefinition* record);
void PluginRegisterModule(ModuleDefinition* record);
// Whether the host has PluginRegisterModule, bound as by its first use: a module that it
// could not take would stay allocated for good.
bool HostOffersPluginRegisterModule();

// Strings.
[[nodiscard]] HostString REALBuildString(const void* bytes, uint32_t length);
[[nodiscard]] HostString REALBuildStringWithEncoding(const void* bytes, uint32_t length,
                                                     TextEncoding encoding);
[[nodiscard]] HostString REALConvertString(HostString s, TextEncoding encoding);
void REALSetStringEncoding(HostString s, TextEncoding encoding);
// kEncodingNotGiven while the host lacks the service.
TextEncoding REALGetStringEncoding(HostString s);
bool PluginGetStringData(HostString s, TextEncoding encoding, StringData* record);
void PluginDisposeStringData(StringData* record);
// The lock services lock only where the host can also unlock, and answer whether they
// did: a holder unlocks only what it locked.
[[nodiscard]] bool REALLockString(HostString s);
void REALUnlockString(HostString s);

// Objects.
[[nodiscard]] bool REALLockObject(HostObject object);
void REALUnlockObject(HostObject object);

// Exceptions.
[[nodiscard]] HostObject PluginNewInstance(const char* class_name);
bool REALSetPropValueString(HostObject object, const char* property, HostString value);
bool REALSetPropValueInteger(HostObject object, const char* property, HostInteger value);
void RuntimeRaiseException(HostObject exception);

// Folder items.
[[nodiscard]] HostString REALpathFromFolderItem(HostObject folder_item);

// The stored bytes of s (null when s is null or the host cannot give them),
// and, when `length` is given and the host's LenB can be had, s's byte length
// written to *length. Callers set *length to 0 first.
const char* CStringOfHostString(HostString s, uint64_t* length) noexcept;

// Forgets every bound service, as at load.
void ResetHostServicesForTesting() noexcept;

}  // namespace qel

#endif  // QEL_SERVICES_HOST_SERVICES_H_
