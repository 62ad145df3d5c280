#ifndef QEL_ENTRY_HOST_SERVICES_H_
#define QEL_ENTRY_HOST_SERVICES_H_

// One wrapper per host service, named as the host names it. Each binds its
// service on first use and keeps it; while the host lacks the service the
// wrapper answers null, false, 0 or nothing, and asks again next time.

#include <cstdint>

#include "registration/definitions.h"
#include "text/text_encoding.h"

namespace qel {

// Filled by PluginGetStringData, handed back once to PluginDisposeStringData.
struct StringData {
  const void* data;       // host-owned bytes in the encoding asked for
  uint64_t length;        // in bytes
  uint8_t host_only[24];  // never read or written here
};
static_assert(sizeof(StringData) == 40);
static_assert(offsetof(StringData, data) == 0);
static_assert(offsetof(StringData, length) == 8);
static_assert(offsetof(StringData, host_only) == 16);

// Registration, during the start sequence only.
void PluginRegisterClass(ClassDefinition* record) noexcept;
void PluginRegisterClassExtension(ClassDefinition* record) noexcept;
void PluginRegisterMethod(MethodDefinition* record) noexcept;
void PluginRegisterModule(ModuleDefinition* record) noexcept;

// Strings.
[[nodiscard]] HostString REALBuildString(const void* bytes, uint32_t length) noexcept;
[[nodiscard]] HostString REALBuildStringWithEncoding(const void* bytes, uint32_t length,
                                                     TextEncoding encoding) noexcept;
[[nodiscard]] HostString REALConvertString(HostString s, TextEncoding encoding) noexcept;
void REALSetStringEncoding(HostString s, TextEncoding encoding) noexcept;
TextEncoding REALGetStringEncoding(HostString s) noexcept;
bool PluginGetStringData(HostString s, TextEncoding encoding, StringData* record) noexcept;
void PluginDisposeStringData(StringData* record) noexcept;
void REALLockString(HostString s) noexcept;
void REALUnlockString(HostString s) noexcept;

// Objects.
void REALLockObject(HostObject object) noexcept;
void REALUnlockObject(HostObject object) noexcept;

// Exceptions.
[[nodiscard]] HostObject PluginNewInstance(const char* class_name) noexcept;
bool REALSetPropValueString(HostObject object, const char* property, HostString value) noexcept;
bool REALSetPropValueInteger(HostObject object, const char* property, int64_t value) noexcept;
void RuntimeRaiseException(HostObject exception) noexcept;

// Folder items.
[[nodiscard]] HostString REALpathFromFolderItem(HostObject folder_item) noexcept;

// The stored bytes of s (null when s is null or the host cannot give them),
// and, when `length` is given and the host's LenB can be had, s's byte length
// written to *length. Callers set *length to 0 first.
const char* CStringOfHostString(HostString s, uint64_t* length) noexcept;

// Forgets every bound service, as at load.
void ResetHostServicesForTesting() noexcept;

}  // namespace qel

#endif  // QEL_ENTRY_HOST_SERVICES_H_
