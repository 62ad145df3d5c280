#include "services/host_services.h"

#include <cstddef>
#include <iterator>

#include "services/plugin_state.h"

namespace qel {
namespace {

// Indexes both kServiceNames and the slots.
enum Service : size_t {
  kPluginRegisterClass,
  kPluginRegisterClassExtension,
  kPluginRegisterMethod,
  kPluginRegisterModule,
  kREALBuildString,
  kREALBuildStringWithEncoding,
  kREALConvertString,
  kREALSetStringEncoding,
  kREALGetStringEncoding,
  kPluginGetStringData,
  kPluginDisposeStringData,
  kStringGetCString,
  kREALLoadGlobalMethod,
  kREALLockString,
  kREALUnlockString,
  kREALLockObject,
  kREALUnlockObject,
  kPluginNewInstance,
  kREALSetPropValueString,
  kREALSetPropValueInteger,
  kRuntimeRaiseException,
  kREALpathFromFolderItem,
  kLenB,  // found through REALLoadGlobalMethod, never through the resolver
  kServiceCount,
};

constexpr const char* kServiceNames[] = {
    "PluginRegisterClass",
    "PluginRegisterClassExtension",
    "PluginRegisterMethod",
    "PluginRegisterModule",
    "REALBuildString",
    "REALBuildStringWithEncoding",
    "REALConvertString",
    "REALSetStringEncoding",
    "REALGetStringEncoding",
    "PluginGetStringData",
    "PluginDisposeStringData",
    "StringGetCString",
    "REALLoadGlobalMethod",
    "REALLockString",
    "REALUnlockString",
    "REALLockObject",
    "REALUnlockObject",
    "PluginNewInstance",
    "REALSetPropValueString",
    "REALSetPropValueInteger",
    "RuntimeRaiseException",
    "REALpathFromFolderItem",
    "LenB",
};
static_assert(std::size(kServiceNames) == kServiceCount);

constexpr const char* kLenBDeclaration = "LenB( s as string ) as integer";

// One address-sized word each, written whole; never cleared outside tests.
void* slots[kServiceCount] = {};

// Asks the resolver while the slot is null. A missing resolver is a missing service.
template <typename Fn>
Fn Bind(Service service) noexcept {
  if (slots[service] == nullptr) {
    Resolver resolver = HostResolver();
    if (resolver != nullptr) slots[service] = resolver(kServiceNames[service]);
  }
  return reinterpret_cast<Fn>(slots[service]);
}

// The host answers a Boolean in its lowest byte; the rest of the word is noise.
bool HostBoolean(uint64_t answer) noexcept { return (answer & 0xFF) != 0; }

// A lock is taken only where the host can also take it back: one it could not would stay for
// good, and a holder that locked nothing must unlock nothing.
bool HostTakesBack(Service release) noexcept { return Bind<void*>(release) != nullptr; }

}  // namespace

void PluginRegisterClass(ClassDefinition* record) {
  using Fn = void (*)(ClassDefinition*);
  if (Fn fn = Bind<Fn>(kPluginRegisterClass)) fn(record);
}

void PluginRegisterClassExtension(ClassDefinition* record) {
  using Fn = void (*)(ClassDefinition*);
  if (Fn fn = Bind<Fn>(kPluginRegisterClassExtension)) fn(record);
}

void PluginRegisterMethod(MethodDefinition* record) {
  using Fn = void (*)(MethodDefinition*);
  if (Fn fn = Bind<Fn>(kPluginRegisterMethod)) fn(record);
}

void PluginRegisterModule(ModuleDefinition* record) {
  using Fn = void (*)(ModuleDefinition*);
  if (Fn fn = Bind<Fn>(kPluginRegisterModule)) fn(record);
}

bool HostRegistersModules() { return Bind<void*>(kPluginRegisterModule) != nullptr; }

HostString REALBuildString(const void* bytes, uint32_t length) {
  using Fn = HostString (*)(const void*, uint32_t);
  Fn fn = Bind<Fn>(kREALBuildString);
  return fn != nullptr ? fn(bytes, length) : nullptr;
}

HostString REALBuildStringWithEncoding(const void* bytes, uint32_t length, TextEncoding encoding) {
  using Fn = HostString (*)(const void*, uint32_t, uint32_t);
  Fn fn = Bind<Fn>(kREALBuildStringWithEncoding);
  return fn != nullptr ? fn(bytes, length, encoding) : nullptr;
}

HostString REALConvertString(HostString s, TextEncoding encoding) {
  using Fn = HostString (*)(HostString, uint32_t);
  Fn fn = Bind<Fn>(kREALConvertString);
  return fn != nullptr ? fn(s, encoding) : nullptr;
}

void REALSetStringEncoding(HostString s, TextEncoding encoding) {
  using Fn = void (*)(HostString, uint32_t);
  if (Fn fn = Bind<Fn>(kREALSetStringEncoding)) fn(s, encoding);
}

TextEncoding REALGetStringEncoding(HostString s) {
  using Fn = uint32_t (*)(HostString);
  Fn fn = Bind<Fn>(kREALGetStringEncoding);
  return fn != nullptr ? fn(s) : kEncodingNotGiven;
}

bool PluginGetStringData(HostString s, TextEncoding encoding, StringData* record) {
  using Fn = uint64_t (*)(HostString, uint32_t, StringData*);
  Fn fn = Bind<Fn>(kPluginGetStringData);
  return fn != nullptr && HostBoolean(fn(s, encoding, record));
}

void PluginDisposeStringData(StringData* record) {
  using Fn = void (*)(StringData*);
  if (Fn fn = Bind<Fn>(kPluginDisposeStringData)) fn(record);
}

bool REALLockString(HostString s) {
  using Fn = void (*)(HostString);
  Fn fn = HostTakesBack(kREALUnlockString) ? Bind<Fn>(kREALLockString) : nullptr;
  if (fn != nullptr) fn(s);
  return fn != nullptr;
}

void REALUnlockString(HostString s) {
  using Fn = void (*)(HostString);
  if (Fn fn = Bind<Fn>(kREALUnlockString)) fn(s);
}

bool REALLockObject(HostObject object) {
  using Fn = void (*)(HostObject);
  Fn fn = HostTakesBack(kREALUnlockObject) ? Bind<Fn>(kREALLockObject) : nullptr;
  if (fn != nullptr) fn(object);
  return fn != nullptr;
}

void REALUnlockObject(HostObject object) {
  using Fn = void (*)(HostObject);
  if (Fn fn = Bind<Fn>(kREALUnlockObject)) fn(object);
}

HostObject PluginNewInstance(const char* class_name) {
  using Fn = HostObject (*)(const char*);
  Fn fn = Bind<Fn>(kPluginNewInstance);
  return fn != nullptr ? fn(class_name) : nullptr;
}

bool REALSetPropValueString(HostObject object, const char* property, HostString value) {
  using Fn = uint64_t (*)(HostObject, const char*, HostString);
  Fn fn = Bind<Fn>(kREALSetPropValueString);
  return fn != nullptr && HostBoolean(fn(object, property, value));
}

bool REALSetPropValueInteger(HostObject object, const char* property, int64_t value) {
  using Fn = uint64_t (*)(HostObject, const char*, int64_t);
  Fn fn = Bind<Fn>(kREALSetPropValueInteger);
  return fn != nullptr && HostBoolean(fn(object, property, value));
}

void RuntimeRaiseException(HostObject exception) {
  using Fn = void (*)(HostObject);
  if (Fn fn = Bind<Fn>(kRuntimeRaiseException)) fn(exception);
}

HostString REALpathFromFolderItem(HostObject folder_item) {
  using Fn = HostString (*)(HostObject);
  Fn fn = Bind<Fn>(kREALpathFromFolderItem);
  return fn != nullptr ? fn(folder_item) : nullptr;
}

const char* CStringOfHostString(HostString s, uint64_t* length) noexcept {
  if (s == nullptr) return nullptr;
  using GetCString = const char* (*)(HostString);
  using LoadGlobalMethod = void* (*)(const char*, const char*);
  using LenB = int64_t (*)(HostString);

  GetCString get_cstring = Bind<GetCString>(kStringGetCString);
  if (slots[kLenB] == nullptr) {
    LoadGlobalMethod load = Bind<LoadGlobalMethod>(kREALLoadGlobalMethod);
    slots[kLenB] = load != nullptr ? load(nullptr, kLenBDeclaration) : nullptr;
  }
  LenB lenb = reinterpret_cast<LenB>(slots[kLenB]);
  if (length != nullptr && lenb != nullptr) *length = static_cast<uint64_t>(lenb(s));
  return get_cstring != nullptr ? get_cstring(s) : nullptr;
}

void ResetHostServicesForTesting() noexcept {
  for (void*& slot : slots) slot = nullptr;
}

}  // namespace qel
