#ifndef QEL_HOST_SIM_HOST_H_
#define QEL_HOST_SIM_HOST_H_

// The simulated host: loads the plug-in, answers its service requests, keeps
// every registration and every handle it hands out, and captures the
// debugger strings. One host serves the resolver at a time (the last one made).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "abi/definitions.h"
#include "abi/handles.h"
#include "abi/text_encoding.h"
#include "registration_records.h"

namespace qel::sim {

struct HostConfig {
  std::optional<double> version = 2021.03;  // nullopt: the host has no REALGetRBVersion
  std::set<std::string> missing;            // services (and "LenB") the host lacks
  std::set<std::string> missing_classes;    // host classes PluginNewInstance cannot make
  bool null_resolver = false;               // REALPluginMain receives null
  bool resolver_answers_null = false;       // a resolver that knows no name at all
  // The word the Boolean services answer for true; a real host leaves noise above the low byte.
  HostWord true_word = 0x01;
  // Debugger strings are also printed to standard output as they arrive.
  bool echo_debug_lines = false;
  // Each name the resolver is asked for is printed to standard output, marked offered or not,
  // and flushed at once: a parent process sees the last one even after a crash.
  bool echo_service_requests = false;
  // Run for each name the resolver is asked for, with whether the host offers it.
  std::function<void(const std::string& name, bool offered)> on_service_request;
  // Every service call, the resolver's answers, the debugger strings and the handle accounting
  // the caller reaches take one lock, so that the plug-in may be called from many threads.
  bool thread_safe = false;
  // Every service call is kept in calls(); a benchmark making millions turns this off.
  bool record_calls = true;
  // Run when the plug-in calls the named service, before it does anything: a test throws from here.
  std::map<std::string, std::function<void()>> on_call;
};

// A host of the given version with every service.
HostConfig HostOfVersion(double version);

// One call into a host service, in order, with the handle it concerned.
struct ServiceCall {
  std::string service;
  const void* handle = nullptr;
};

struct RaisedException {
  std::string class_name;
  std::optional<std::string> message;  // UTF-8 bytes of "Message"; nullopt when never set
  int64_t error_number = -12345;       // what "ErrorNumber" held; set by the plug-in
};

// How the host hands a string's bytes over, when a test asks for something unusual.
struct StringQuirks {
  bool unterminated = false;       // no zero after the stored bytes or the string data
  bool string_data_fails = false;  // PluginGetStringData answers false
  enum class Bom { kNone, kLittleEndian, kBigEndian };
  Bom utf16_bom = Bom::kNone;  // UTF-16 string data opens with a mark; big endian swaps every unit
};

// The value of a property as the host's accessors see it.
using PropertyValue = std::variant<int64_t, bool, double, HostString, HostObject>;

// The offset of the plug-in's data inside every instance of a registered class.
constexpr uint64_t kInstanceHeaderBytes = 48;

class SimHost {
 public:
  explicit SimHost(HostConfig config = {});
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // Loads a fresh copy of the plug-in file and calls its REALPluginMain. False when the file
  // cannot be read, is not a library this host loads, fails to load or lacks the entry, with a
  // line for a person in *error that names the file by `plugin_path`.
  bool Load(const std::string& plugin_path, std::string* error = nullptr);
  // The resolver this host answers through, for a plug-in linked into the process.
  Resolver HostResolver() const;

  const HostConfig& config() const { return config_; }
  const std::vector<Registration>& registrations() const { return registrations_; }
  const std::vector<ServiceCall>& calls() const { return calls_; }
  const std::vector<std::string>& debug_lines() const { return debug_lines_; }
  const std::vector<std::string>& faults() const { return faults_; }
  const std::vector<RaisedException>& raised() const { return raised_; }
  std::optional<uint32_t> registered_plugin_version() const { return registered_plugin_version_; }
  int ResolverCalls(const std::string& name) const;
  // Every name the resolver was asked for, with how often.
  const std::map<std::string, int>& resolver_calls() const { return resolver_calls_; }
  int ServiceCalls(const std::string& name) const;
  void ClearDebugLines() { debug_lines_.clear(); }
  // From now on the resolver answers `name` (or "LenB") as a host with or without it would.
  void SetMissing(const std::string& name, bool missing);

  // Registered classes and their instances.
  const ClassDefinition* FindClass(const std::string& name) const;
  // A new instance (one reference, owned by the caller) of a registered or host
  // class, its plug-in data zero-filled and its constructor run; null if unknown.
  HostObject NewInstance(const std::string& class_name);
  void Release(HostObject object);  // a reference of the caller's back
  void* DataOf(HostObject object) const;
  int RefCount(const void* handle) const;  // 0 for a handle that is not alive
  size_t LiveObjects() const { return objects_.size(); }
  size_t LiveStrings() const { return strings_.size(); }
  // Records filled and not yet handed back.
  size_t HeldStringData() const { return string_data_.size() + abandoned_string_data_.size(); }

  // A registered class-extension, module or global method by its declaration as registered.
  struct Member {
    void* function = nullptr;
    bool takes_object = false;  // an extension method: the extended object comes first
  };
  std::optional<Member> FindMember(const std::string& declaration) const;
  // A module property through its accessors, which take no instance (Boolean and Integer).
  std::optional<PropertyValue> GetModuleProperty(const std::string& module,
                                                 const std::string& name);
  bool SetModuleProperty(const std::string& module, const std::string& name,
                         const PropertyValue& value);

  // Members, found by declaration or property name in the class as registered.
  void* MethodFunction(const std::string& class_name, const std::string& declaration) const;
  const PropertyDefinition* FindProperty(const std::string& class_name,
                                         const std::string& name) const;
  // Through the getter the record names: the standard one reads the instance
  // data at the parameter offset; a handle it yields is not a new reference.
  std::optional<PropertyValue> GetProperty(HostObject object, const std::string& name);
  // False when the property is read-only or unknown.
  bool SetProperty(HostObject object, const std::string& name, const PropertyValue& value);

  // Host strings.
  HostString NewString(const std::string& bytes, TextEncoding encoding,
                       StringQuirks quirks = {});  // one reference
  // A FolderItem (one reference) whose REALpathFromFolderItem answers these bytes.
  HostObject NewFolderItem(const std::string& path, TextEncoding encoding,
                           StringQuirks quirks = {});
  void ReleaseString(HostString s);  // a reference of the caller's back
  std::string BytesOf(HostString s) const;
  TextEncoding EncodingOf(HostString s) const;

  // The references the caller (a test, or the user's program qelhost plays) holds: one for each
  // NewInstance, NewFolderItem and NewString not yet given back. A handle whose last reference
  // goes while the caller still counts one of its own is a fault: the plug-in released it.
  int CallerReferences(const void* handle) const;
  // One of the caller's references to `handle` now belongs to the plug-in, as when a test fills
  // an instance's data with what the plug-in would have stored there.
  void HandOver(const void* handle);
  // Gives back every reference the caller still holds, as a host does when the program ends.
  void ReleaseCallerReferences();
  // Every string, object and string-data record alive, one line each.
  std::vector<std::string> LiveHandles() const;
  // What is alive, counted: references to objects by class name, references to strings
  // less those a live object's properties hold (they go with the object), and records.
  struct LiveCounts {
    std::map<std::string, int> object_references;
    int string_references = 0;
    int string_data_records = 0;
  };
  LiveCounts CountLive() const;
  // How many new references the host handed to the plug-in through `service`: strings from
  // the builds, conversions and folder item paths, instances, filled string data records.
  int HandedOver(const std::string& service) const;

  // For the resolver and the debugger capture, which reach the active host.
  void* HostResolverAnswer(const char* name);
  void CaptureDebugLine(const char* text);

  // The host's side of every service.
  struct Services;

  // With `thread_safe`, the host's one lock, held until the answer goes (again by a thread that
  // holds it already, as when a service runs a constructor that calls services); else nothing.
  std::unique_lock<std::recursive_mutex> Exclusive() const;

 private:
  struct Object;
  struct String;
  class Library;

  void Record(const char* service, const void* handle = nullptr);
  void Fault(const std::string& text);
  bool Convert(const String& source, TextEncoding encoding, std::string* out) const;
  const PropertyDefinition* FindModuleProperty(const std::string& module,
                                               const std::string& name) const;
  Object* LiveObject(const void* handle, const char* service);
  String* LiveString(const void* handle, const char* service);
  // Made by the host for itself or for the plug-in: no reference of the caller's.
  HostObject MakeInstance(const std::string& class_name);
  HostString MakeString(const std::string& bytes, TextEncoding encoding, StringQuirks quirks = {});
  void DropObject(const void* handle);
  void DropString(const void* handle);
  void DropCallerReference(const void* handle);
  // A handle whose last reference went: the caller must not still count one.
  void CheckGoneFromCaller(const void* handle, const char* service);
  void* Resolve(const std::string& name) const;

  HostConfig config_;
  mutable std::recursive_mutex lock_;
  std::unique_ptr<Library> library_;
  std::vector<Registration> registrations_;
  std::map<std::string, ClassDefinition*> classes_;
  std::map<const void*, std::unique_ptr<Object>> objects_;
  std::map<const void*, std::unique_ptr<String>> strings_;
  std::map<const void*, std::unique_ptr<std::string>> string_data_;  // by StringData record
  std::vector<std::unique_ptr<std::string>> abandoned_string_data_;  // never to be handed back
  std::map<const void*, int> caller_references_;
  std::vector<ServiceCall> calls_;
  std::map<std::string, int> resolver_calls_;
  std::map<std::string, int> handed_over_;
  std::vector<std::string> debug_lines_;
  std::vector<std::string> faults_;
  std::vector<RaisedException> raised_;
  std::optional<uint32_t> registered_plugin_version_;
};

// Every service name the host knows, offered or made missing, in the order of its list.
std::vector<std::string> HostServiceNames();

// The plug-in file beside the running program: Qel.dll or libQel.so.
std::string PluginBesideProgram();

// Every registration in order, readable by a person and stable enough to diff.
std::string DescribeRegistrations(const SimHost& host);

}  // namespace qel::sim

#endif  // QEL_HOST_SIM_HOST_H_
