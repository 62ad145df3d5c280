/*
 * Finds the host's functions by name at run time and forwards calls to them. One macro list is
 * expanded into an enumeration, a name table and typed listings, which keeps a service's index,
 * name and signature in step. Most wrappers go through Bind, which reads the service's slot and,
 * while that is null, asks the resolver and keeps a non-null answer. LenB takes one step more: its
 * pointer comes from REALLoadGlobalMethod, itself bound that way. A call made before HostResolver
 * has a resolver to give is treated as a missing service and can still succeed later.
 */
#include "services/host_services.h"

#include <atomic>
#include <cstddef>
#include <iterator>

#include "abi/host_service_list.h"
#include "services/plugin_state.h"

namespace qel {
namespace {

// Indexes both kServiceNames and the slots.
#define QEL_SERVICE_ENUMERATOR(name, result, parameters, found) k##name,
// kServiceCount comes last and so equals the number of listed services: three entries would take
// 0, 1 and 2 and leave it at 3. It sizes g_slots.
enum Service : size_t { QEL_HOST_SERVICES(QEL_SERVICE_ENUMERATOR) kServiceCount };
#undef QEL_SERVICE_ENUMERATOR

// The text the resolver receives is the list's own spelling of the name, so renaming an entry
// there changes what is looked up.
constexpr const char* kServiceNames[] = {
#define QEL_SERVICE_NAME(name, result, parameters, found) #name,
    QEL_HOST_SERVICES(QEL_SERVICE_NAME)
#undef QEL_SERVICE_NAME
};
static_assert(std::size(kServiceNames) == kServiceCount);

// Each service's function type and where the plug-in finds it.
template <Service service>
struct Listed;
// The primary template has no definition, so using a service that is not in the list fails to
// compile.
#define QEL_SERVICE_LISTING(name, result, parameters, found)    \
  template <>                                                   \
  struct Listed<k##name> {                                      \
    using Fn = service_function::name;                          \
    static constexpr FoundThrough kFound = FoundThrough::found; \
  };
QEL_HOST_SERVICES(QEL_SERVICE_LISTING)
#undef QEL_SERVICE_LISTING

template <Service service>
using Fn = typename Listed<service>::Fn;

// One word each, never cleared outside tests. Threads binding at once store the same answer,
// and the host's function needs no publishing: relaxed order serves.
std::atomic<void*> g_slots[kServiceCount] = {};
static_assert(std::atomic<void*>::is_always_lock_free);

void* Slot(Service service) noexcept { return g_slots[service].load(std::memory_order_relaxed); }

// A null answer is passed on but not stored, which leaves the slot open for another attempt.
void* Fill(Service service, void* answer) noexcept {
  if (answer != nullptr) g_slots[service].store(answer, std::memory_order_relaxed);
  return answer;
}

// The resolver's answer, asked each time. A missing resolver is a missing service.
void* Resolve(Service service) noexcept {
  Resolver resolver = HostResolver();
  return resolver != nullptr ? resolver(kServiceNames[service]) : nullptr;
}

template <Service service>
Fn<service> Ask() noexcept {
  // Stops a service listed as a global method from being looked up by name instead.
  static_assert(Listed<service>::kFound == FoundThrough::kResolver);
  return reinterpret_cast<Fn<service>>(Resolve(service));
}

// Asks the resolver while the slot is null.
template <Service service>
Fn<service> Bind() noexcept {
  static_assert(Listed<service>::kFound == FoundThrough::kResolver);
  void* bound = Slot(service);
  // The cast is unchecked: a wrong signature in the list would still compile and go wrong only
  // when the function is called.
  return reinterpret_cast<Fn<service>>(bound != nullptr ? bound : Fill(service, Resolve(service)));
}

// Asks REALLoadGlobalMethod while the slot is null.
template <Service service>
Fn<service> BindGlobalMethod(const char* declaration) noexcept {
  static_assert(Listed<service>::kFound == FoundThrough::kGlobalMethod);
  void* bound = Slot(service);
  if (bound == nullptr) {
    // The loader has its own slot, so a failure at either stage leaves this service unbound and
    // both are tried again as needed. Once the slot is filled `declaration` is no longer looked
    // at, so a service must be given the same one everywhere.
    Fn<kREALLoadGlobalMethod> load = Bind<kREALLoadGlobalMethod>();
    bound = Fill(service, load != nullptr ? load(nullptr, declaration) : nullptr);
  }
  return reinterpret_cast<Fn<service>>(bound);
}

// Only the lowest byte of the host's word counts; the rest is noise.
bool HostBoolean(HostBooleanWord answer) noexcept { return (answer & 0xFF) != 0; }

// A lock is taken only where the host can also take it back: one it could not would stay for
// good, and a holder that locked nothing must unlock nothing.
template <Service release>
bool HostTakesBack() noexcept {
  // The lookup also fills the release function's slot, so the later unlock finds it already bound.
  return Bind<release>() != nullptr;
}

}  // namespace

std::optional<double> REALGetRBVersion() {
  Fn<kREALGetRBVersion> fn = Ask<kREALGetRBVersion>();
  // An empty optional keeps a missing service apart from any number the host might return.
  return fn != nullptr ? std::optional<double>(fn()) : std::nullopt;
}

void RegisterPluginVersion(uint32_t version) {
  if (auto fn = Ask<kRegisterPluginVersion>()) fn(version);
}

void PluginRegisterClass(ClassDefinition* record) {
  if (auto fn = Bind<kPluginRegisterClass>()) fn(record);
}

void PluginRegisterClassExtension(ClassDefinition* record) {
  if (auto fn = Bind<kPluginRegisterClassExtension>()) fn(record);
}

void PluginRegisterMethod(MethodDefinition* record) {
  if (auto fn = Bind<kPluginRegisterMethod>()) fn(record);
}

void PluginRegisterModule(ModuleDefinition* record) {
  if (auto fn = Bind<kPluginRegisterModule>()) fn(record);
}

bool HostOffersPluginRegisterModule() { return Bind<kPluginRegisterModule>() != nullptr; }

HostString REALBuildString(const void* bytes, uint32_t length) {
  auto fn = Bind<kREALBuildString>();
  return fn != nullptr ? fn(bytes, length) : nullptr;
}

HostString REALBuildStringWithEncoding(const void* bytes, uint32_t length, TextEncoding encoding) {
  auto fn = Bind<kREALBuildStringWithEncoding>();
  return fn != nullptr ? fn(bytes, length, encoding) : nullptr;
}

HostString REALConvertString(HostString s, TextEncoding encoding) {
  auto fn = Bind<kREALConvertString>();
  return fn != nullptr ? fn(s, encoding) : nullptr;
}

void REALSetStringEncoding(HostString s, TextEncoding encoding) {
  if (auto fn = Bind<kREALSetStringEncoding>()) fn(s, encoding);
}

TextEncoding REALGetStringEncoding(HostString s) {
  auto fn = Bind<kREALGetStringEncoding>();
  return fn != nullptr ? fn(s) : kEncodingNotGiven;
}

bool PluginGetStringData(HostString s, TextEncoding encoding, StringData* record) {
  auto fn = Bind<kPluginGetStringData>();
  // Without the service the record is left untouched. Otherwise the answer is masked: 0x1200 reads
  // as false, 0x1201 as true.
  return fn != nullptr && HostBoolean(fn(s, encoding, record));
}

void PluginDisposeStringData(StringData* record) {
  if (auto fn = Bind<kPluginDisposeStringData>()) fn(record);
}

bool REALLockString(HostString s) {
  // The release function is checked first; without it `fn` stays null and the lock is not
  // attempted. True means that the lock function was called, not that it reported success.
  auto fn = HostTakesBack<kREALUnlockString>() ? Bind<kREALLockString>() : nullptr;
  if (fn != nullptr) fn(s);
  return fn != nullptr;
}

void REALUnlockString(HostString s) {
  if (auto fn = Bind<kREALUnlockString>()) fn(s);
}

bool REALLockObject(HostObject object) {
  auto fn = HostTakesBack<kREALUnlockObject>() ? Bind<kREALLockObject>() : nullptr;
  if (fn != nullptr) fn(object);
  return fn != nullptr;
}

void REALUnlockObject(HostObject object) {
  if (auto fn = Bind<kREALUnlockObject>()) fn(object);
}

HostObject PluginNewInstance(const char* class_name) {
  auto fn = Bind<kPluginNewInstance>();
  return fn != nullptr ? fn(class_name) : nullptr;
}

bool REALSetPropValueString(HostObject object, const char* property, HostString value) {
  auto fn = Bind<kREALSetPropValueString>();
  return fn != nullptr && HostBoolean(fn(object, property, value));
}

bool REALSetPropValueInteger(HostObject object, const char* property, HostInteger value) {
  auto fn = Bind<kREALSetPropValueInteger>();
  return fn != nullptr && HostBoolean(fn(object, property, value));
}

void RuntimeRaiseException(HostObject exception) {
  if (auto fn = Bind<kRuntimeRaiseException>()) fn(exception);
}

HostString REALpathFromFolderItem(HostObject folder_item) {
  auto fn = Bind<kREALpathFromFolderItem>();
  return fn != nullptr ? fn(folder_item) : nullptr;
}

const char* CStringOfHostString(HostString s, uint64_t* length) noexcept {
  // Leaves `*length` unwritten, so a null string keeps whatever the caller put there.
  if (s == nullptr) return nullptr;
  auto get_cstring = Bind<kStringGetCString>();
  auto lenb = BindGlobalMethod<kLenB>(kLenBDeclaration);
  // The length and the bytes depend on separate services: the length can be written although null
  // is returned, and bytes can be returned with `*length` unchanged.
  if (length != nullptr && lenb != nullptr) *length = static_cast<uint64_t>(lenb(s));
  return get_cstring != nullptr ? get_cstring(s) : nullptr;
}

void ResetHostServicesForTesting() noexcept {
  // The slots are cleared one at a time, so a thread binding meanwhile could refill one already
  // cleared.
  for (std::atomic<void*>& slot : g_slots) slot.store(nullptr, std::memory_order_relaxed);
}

}  // namespace qel
