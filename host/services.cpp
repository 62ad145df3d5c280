// The host's side of every service the list names, and the table the resolver answers from.

#include "services.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>

#include "abi/host_service_list.h"
#include "abi/string_data.h"
#include "live_handles.h"
#include "record_snapshots.h"
#include "text_conversion.h"
#include "text_helpers.h"

namespace qel::sim {
namespace {

// The UTF-16 string data as a host with a byte-order mark would give it.
std::string WithBom(std::string utf16, StringQuirks::Bom bom) {
  if (bom == StringQuirks::Bom::kNone) return utf16;
  if (bom == StringQuirks::Bom::kBigEndian) {
    // The text is taken as little-endian, so each pair is swapped to match the mark: "A" goes from
    // 41 00 to FE FF 00 41. An odd last byte stays where it is.
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) std::swap(utf16[i], utf16[i + 1]);
    return std::string("\xFE\xFF") + utf16;
  }
  return std::string("\xFF\xFE") + utf16;
}

// A service as the resolver hands it out: the call under the host's lock.
template <auto service>
struct Exclusively;
// Matching on the function pointer recovers the result and parameter types, so Call has the
// service's own signature and its address can be handed out in the service's place.
template <typename Result, typename... Parameters, Result (*service)(Parameters...)>
struct Exclusively<service> {
  static Result Call(Parameters... parameters) {
    // Held until the service has its result. Services that use one another call the plain
    // function, not this wrapper, and so do not take the lock twice.
    const auto lock = active_host->Exclusive();
    return service(parameters...);
  }
};

}  // namespace

// The host's side of every service; each finds the host that answered the resolver.
struct SimHost::Services {
  // Needs active_host to be set for as long as a service runs.
  static SimHost& Host() { return *active_host; }

  // A host configured without a version answers 0.0. The call is not recorded, so ServiceCalls
  // does not count it.
  static double REALGetRBVersion() { return Host().config_.version.value_or(0.0); }

  static void RegisterPluginVersion(uint32_t version) {
    Host().Record("RegisterPluginVersion");
    Host().registered_plugin_version_ = version;
  }

  // Records the call and keeps a copy of what the record holds now.
  template <typename Kind, typename Definition>
  static void Keep(const char* service, const Definition* record) {
    SimHost& host = Host();
    // Recording comes first, so an on_call hook for this service runs before the copy is taken and
    // can still change what the copy holds.
    host.Record(service, record);
    host.registrations_.push_back(Kind{Snapshot(*record), record});
  }

  static void PluginRegisterClass(ClassDefinition* record) {
    Keep<ClassRegistration>("PluginRegisterClass", record);
    // Written into the plug-in's own record, once the copy has been made.
    record->data_offset = kInstanceHeaderBytes;
    // A second class of the same name replaces the first here, while registrations_ keeps both.
    Host().classes_[Text(record->name)] = record;
  }

  static void PluginRegisterClassExtension(ClassDefinition* record) {
    // An extension gets no data offset and does not enter classes_, so it cannot displace the
    // class it extends.
    Keep<ClassExtensionRegistration>("PluginRegisterClassExtension", record);
  }

  static void PluginRegisterMethod(MethodDefinition* record) {
    Keep<MethodRegistration>("PluginRegisterMethod", record);
  }

  static void PluginRegisterModule(ModuleDefinition* record) {
    Keep<ModuleRegistration>("PluginRegisterModule", record);
    KeptForGood().push_back(record);
  }

  // A host keeps every module it was given until the process ends, whichever host came first.
  static std::vector<const void*>& KeptForGood() {
    // Allocated on first use and never deleted, so no destructor empties the list at exit.
    static auto* kept = new std::vector<const void*>();
    return *kept;
  }

  // A new reference for the plug-in, counted by the service that hands it over.
  template <typename Handle>
  static Handle Handed(const char* service, Handle handle) {
    // Null is not counted: a call that hands over nothing leaves the number HandedOver reports as
    // it was.
    if (handle != nullptr) ++Host().handed_over_[service];
    return handle;
  }

  static HostString REALBuildString(const void* bytes, uint32_t length) {
    Host().Record("REALBuildString");
    // The length alone bounds the text, so the bytes may contain zeros and need no terminator.
    return Handed("REALBuildString",
                  Host().MakeString(std::string(static_cast<const char*>(bytes), length),
                                    kREALTextEncodingUnknown));
  }

  static HostString REALBuildStringWithEncoding(const void* bytes, uint32_t length,
                                                TextEncoding encoding) {
    Host().Record("REALBuildStringWithEncoding");
    return Handed(
        "REALBuildStringWithEncoding",
        Host().MakeString(std::string(static_cast<const char*>(bytes), length), encoding));
  }

  static HostString REALConvertString(HostString s, TextEncoding encoding) {
    SimHost& host = Host();
    host.Record("REALConvertString", s);
    // Null converts to null, with no fault and nothing counted.
    if (s == nullptr) return nullptr;
    String* source = host.LiveString(s, "REALConvertString");
    if (source == nullptr) return nullptr;
    std::string converted;
    if (!host.Convert(*source, encoding, &converted)) {
      host.Fault("REALConvertString: the bytes are not text in their encoding");
      // A failed conversion still yields a string: the source's bytes unchanged, but tagged with
      // the encoding asked for.
      converted = source->bytes;
    }
    return Handed("REALConvertString", host.MakeString(converted, encoding));
  }

  static void REALSetStringEncoding(HostString s, TextEncoding encoding) {
    Host().Record("REALSetStringEncoding", s);
    // Changes the tag and leaves the bytes alone: the byte E9 retagged from Windows Latin 1 to
    // UTF-8 is still E9. REALConvertString is the one that rewrites bytes.
    if (String* string = Host().LiveString(s, "REALSetStringEncoding")) string->encoding = encoding;
  }

  static TextEncoding REALGetStringEncoding(HostString s) {
    Host().Record("REALGetStringEncoding", s);
    String* string = s != nullptr ? Host().LiveString(s, "REALGetStringEncoding") : nullptr;
    return string != nullptr ? string->encoding : kREALTextEncodingUnknown;
  }

  static HostBooleanWord PluginGetStringData(HostString s, TextEncoding encoding,
                                             StringData* record) {
    SimHost& host = Host();
    host.Record("PluginGetStringData", s);
    String* string = host.LiveString(s, "PluginGetStringData");
    // Each failure returns before the record is written, so it leaves nothing new to dispose of.
    if (string == nullptr || string->quirks.string_data_fails) return 0;
    std::string text;
    if (!host.Convert(*string, encoding, &text)) return 0;
    // The mark depends on the encoding asked for, so a string already kept in UTF-16 gets it too.
    if (encoding == kREALTextEncodingUTF16) text = WithBom(text, string->quirks.utf16_bom);
    // Taken before the move empties `text`, and before WithTail, whose additions are not part of
    // the length. A mark does count: "AB" in UTF-16 with one is 6 bytes.
    const size_t length = text.size();
    auto held =
        std::make_unique<std::string>(WithTail(std::move(text), string->quirks.unterminated));
    // Points into a string on the heap. Moving the unique_ptr into the map below leaves that
    // string in place, so the pointer holds even for short text stored inside the string object.
    record->data = held->data();
    record->length = length;
    // A record filled again without being handed back: what it held stays the host's.
    auto& slot = host.string_data_[record];
    if (slot != nullptr) host.abandoned_string_data_.push_back(std::move(slot));
    slot = std::move(held);
    Handed("PluginGetStringData", record);
    return host.config_.true_word;
  }

  static void PluginDisposeStringData(StringData* record) {
    SimHost& host = Host();
    host.Record("PluginDisposeStringData", record);
    // Erasing frees the text, so record->data must not be used afterwards; the record's fields are
    // not reset. Nothing to erase means it was never filled or was already disposed of.
    if (host.string_data_.erase(record) == 0) {
      host.Fault("PluginDisposeStringData: a record that holds nothing");
    }
  }

  static const char* StringGetCString(HostString s) {
    Host().Record("StringGetCString", s);
    String* string = Host().LiveString(s, "StringGetCString");
    // Not a copy and not a new reference: the text belongs to the host's string.
    return string != nullptr ? string->stored.data() : nullptr;
  }

  static HostInteger LenB(HostString s) {
    Host().Record("LenB", s);
    String* string = s != nullptr ? Host().LiveString(s, "LenB") : nullptr;
    // Counts bytes, not characters: "é" in UTF-8 gives 2. Null gives 0.
    return string != nullptr ? static_cast<HostInteger>(string->bytes.size()) : 0;
  }

  static void* REALLoadGlobalMethod(const char* module, const char* declaration) {
    SimHost& host = Host();
    host.Record("REALLoadGlobalMethod");
    // Answers a null module with the exact LenB declaration only, and not even that when the
    // configuration lists LenB as missing.
    if (module == nullptr && declaration != nullptr &&
        std::strcmp(declaration, kLenBDeclaration) == 0 &&
        host.config_.missing.count("LenB") == 0) {
      return reinterpret_cast<void*>(&Exclusively<&LenB>::Call);
    }
    return nullptr;
  }

  static void REALLockString(HostString s) {
    Host().Record("REALLockString", s);
    // Adds a reference without counting it as handed over.
    if (String* string = Host().LiveString(s, "REALLockString")) ++string->refs;
  }

  static void REALUnlockString(HostString s) {
    Host().Record("REALUnlockString", s);
    Host().DropString(s);
  }

  static void REALLockObject(HostObject object) {
    Host().Record("REALLockObject", object);
    if (Object* o = Host().LiveObject(object, "REALLockObject")) ++o->refs;
  }

  static void REALUnlockObject(HostObject object) {
    Host().Record("REALUnlockObject", object);
    Host().DropObject(object);
  }

  static HostObject PluginNewInstance(const char* class_name) {
    Host().Record("PluginNewInstance");
    return Handed("PluginNewInstance", Host().MakeInstance(Text(class_name)));
  }

  static HostBooleanWord REALSetPropValueString(HostObject object, const char* name,
                                                HostString value) {
    SimHost& host = Host();
    host.Record("REALSetPropValueString", object);
    Object* o = host.LiveObject(object, "REALSetPropValueString");
    // An object whose cls is set takes no property this way and answers 0.
    if (o == nullptr || o->cls != nullptr) return 0;
    if (value != nullptr) {
      // Taken before the value is stored, so the caller can give up its own reference afterwards.
      // A null value is stored as it is.
      if (String* string = host.LiveString(value, "REALSetPropValueString")) ++string->refs;
    }
    o->properties[Text(name)] = value;  // the host keeps its own reference
    return host.config_.true_word;
  }

  static HostBooleanWord REALSetPropValueInteger(HostObject object, const char* name,
                                                 HostInteger value) {
    SimHost& host = Host();
    host.Record("REALSetPropValueInteger", object);
    Object* o = host.LiveObject(object, "REALSetPropValueInteger");
    if (o == nullptr || o->cls != nullptr) return 0;
    // The explicit int64_t selects the alternative that RuntimeRaiseException looks for, and the
    // braces refuse a narrowing conversion at compile time.
    o->properties[Text(name)] = int64_t{value};
    return host.config_.true_word;
  }

  // Throws nothing: it notes the exception in raised_ and returns, so the plug-in's code runs on
  // after the call.
  static void RuntimeRaiseException(HostObject object) {
    SimHost& host = Host();
    host.Record("RuntimeRaiseException", object);
    Object* o = host.LiveObject(object, "RuntimeRaiseException");
    if (o == nullptr) return;
    RaisedException raised;
    raised.class_name = o->class_name;
    if (auto it = o->properties.find("Message"); it != o->properties.end()) {
      auto s = std::get_if<HostString>(&it->second);
      // A Message that is not a string gives empty text.
      raised.message = s != nullptr ? host.BytesOf(*s) : "";
    }
    if (auto it = o->properties.find("ErrorNumber"); it != o->properties.end()) {
      // An ErrorNumber of another kind is passed over, leaving the field at its default.
      if (auto n = std::get_if<int64_t>(&it->second)) raised.error_number = *n;
    }
    host.raised_.push_back(std::move(raised));
  }

  static HostString REALpathFromFolderItem(HostObject folder_item) {
    SimHost& host = Host();
    host.Record("REALpathFromFolderItem", folder_item);
    Object* o = host.LiveObject(folder_item, "REALpathFromFolderItem");
    if (o == nullptr) return nullptr;
    auto it = o->properties.find("Path");
    // Path has to hold a string handle, as std::get throws for any other kind; an object without a
    // Path gives null.
    HostString path = it != o->properties.end() ? std::get<HostString>(it->second) : nullptr;
    // This goes through Record as well, so one path request also shows up as a REALLockString call
    // and runs that hook.
    if (path != nullptr) REALLockString(path);  // a new reference for the caller
    return Handed("REALpathFromFolderItem", path);
  }
};

namespace {

struct NamedService {
  const char* name;
  FoundThrough found;
  // The type is erased here; a caller has to cast back to the listed signature.
  void* address;
};

// Each service the host offers has the type both sides compile against.
#define QEL_CHECK_SIGNATURE(name, result, parameters, found)                                \
  static_assert(std::is_same_v<decltype(&SimHost::Services::name), service_function::name>, \
                #name " differs from its listed signature");
// A mismatch stops the build. The check matters because the table below casts each address to
// void*, after which the compiler can no longer compare types.
QEL_HOST_SERVICES(QEL_CHECK_SIGNATURE)
#undef QEL_CHECK_SIGNATURE

// Every service the host offers, by its name.
const NamedService kServices[] = {
#define QEL_NAMED_SERVICE(name, result, parameters, found) \
  {#name, FoundThrough::found,                             \
   reinterpret_cast<void*>(&Exclusively<&SimHost::Services::name>::Call)},
    QEL_HOST_SERVICES(QEL_NAMED_SERVICE)
#undef QEL_NAMED_SERVICE
};

}  // namespace

void* ServiceThroughResolver(const std::string& name) {
  for (const NamedService& service : kServices) {
    // A service found another way is in the table too, but gets the same null as an unknown name.
    if (service.found == FoundThrough::kResolver && name == service.name) return service.address;
  }
  return nullptr;
}

int SimHost::HandedOver(const std::string& service) const {
  // Looks up without inserting, so asking about a service that handed over nothing adds no entry.
  auto it = handed_over_.find(service);
  return it != handed_over_.end() ? it->second : 0;
}

int SimHost::ServiceCalls(const std::string& name) const {
  // Counts what Record logged, so the answer is 0 for calls made while record_calls was off.
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [&](const ServiceCall& c) { return c.service == name; }));
}

void SimHost::Record(const char* service, const void* handle) {
  if (config_.record_calls) calls_.push_back({service, handle});
  if (config_.on_call.empty()) return;  // the lookup would build a std::string per call
  // Runs after the call is logged and before the service does its work, under the host's lock when
  // the plug-in called through Exclusively.
  if (auto hook = config_.on_call.find(service); hook != config_.on_call.end()) hook->second();
}

bool SimHost::Convert(const String& source, TextEncoding encoding, std::string* out) const {
  // Equal encodings copy the bytes without checking them: a lone E9 tagged UTF-8 passes when UTF-8
  // is asked for, and is put to the test only by a real conversion.
  if (source.encoding == encoding) {
    *out = source.bytes;
    return true;
  }
  return ConvertText(source.bytes, source.encoding, encoding, out);
}

}  // namespace qel::sim
