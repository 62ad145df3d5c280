// Loading the plug-in and answering its resolver: a fresh copy of the library, its
// REALPluginMain, and null for every name the host does not offer.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "abi/host_service_list.h"
#include "binary_format.h"
#include "emulated_platforms.h"
#include "host_platform.h"
#include "live_handles.h"
#include "package_layout.h"
#include "services.h"
#include "sim_host.h"
#include "text_helpers.h"

namespace qel::sim {
namespace {

// The plug-in receives a bare function pointer with no room for a host argument, so the host is
// found through active_host. When no host is active, each name is answered with null.
void* ResolveThroughActiveHost(const char* name) {
  return active_host != nullptr ? active_host->HostResolverAnswer(name) : nullptr;
}

// The constructor installs this as the debugger capture. Text that arrives while no host is active
// is dropped.
void CaptureDebugString(const char* text) {
  if (active_host != nullptr) active_host->CaptureDebugLine(text);
}

// The platform of a file of one architecture; null for a fat Mach-O or an unknown machine.
const Platform* PlatformOf(const BinaryInfo& info) {
  // An empty list of parts is refused here as well, so parts[0] below exists.
  if (info.parts.size() != 1) return nullptr;
  for (const Platform& platform : kPlatforms) {
    // Entries that cover several machines are passed over, because a file of one part can't stand
    // for them.
    if (platform.format == info.format && platform.machine_count == 1 &&
        platform.machines[0] == info.parts[0].machine) {
      return &platform;
    }
  }
  return nullptr;
}

// What a person does with a library of `platform`, which this host does not load.
std::string WhoLoads(const Platform* platform) {
  const std::string folder = platform != nullptr ? platform->folder : "";
  if (folder == "Windows x86-64")
    return "start it with qelhost.exe of the Windows build, under wine";
  if (folder == "Windows") return "start it with qelhost.exe of the win32 build, under wine";
  if (folder == "Linux x86-64") return "start it with qelhost of the Linux build";
  if (folder == "Linux X86") return "start it with qelhost of the linux-x86 build";
  if (const EmulatedPlatform* emulated = EmulatedPlatformNamed(folder)) {
    return std::string("start it with qelhost of the ") + platform->host_build + " build, under " +
           emulated->emulators[0];
  }
  // Reached by a known platform with no qelhost build named above, and by a null platform.
  const std::string host =
      platform != nullptr ? "a host for \"" + folder + "\" loads it" : "no Xojo host loads it";
  return host +
         "; qelhost is built for \"Windows x86-64\", \"Windows\", \"Linux x86-64\", \"Linux "
         "arm64\", \"Linux X86\" and \"Linux ARM\" alone";
}

// Why this host cannot load the file at `path`; empty when it can try.
std::string WhyNotLoadable(const std::string& path, const BinaryInfo& info) {
  // The empty check has to come first, since the tests that follow read parts[0].
  if (info.format == BinaryFormat::kUnknown || info.parts.empty()) {
    return path + " is not a library: it is neither PE, ELF nor Mach-O";
  }
  const std::string form = FormAndMachines(info);
  if (!info.parts[0].is_library) return path + " is a program (" + form + "), not a library";
  const Platform* platform = PlatformOf(info);
  // The two pointers are compared by address, so both must point at the same table entry. The
  // empty string returned here is what Load takes as leave to go on.
  if (platform == PlatformNamed(kLoadedPlatform)) return "";
  const std::string library = platform != nullptr
                                  ? "a library for \"" + std::string(platform->folder) + "\""
                                  : "a library for no platform a Xojo host knows";
  return path + " is " + form + ", " + library + ", which this qelhost (for \"" + kLoadedPlatform +
         "\") does not load: " + WhoLoads(platform);
}

// Why the entry was not found, with the name the library exports instead when it differs only
// in case.
std::string NoEntry(const std::string& path, const BinaryInfo& info) {
  std::string text = path + " does not export REALPluginMain, by which a host starts a plug-in";
  if (info.parts.empty()) return text;
  for (const std::string& name : info.parts[0].exports) {
    // The exact name is already known to be absent, so a match in lower case is a spelling such as
    // RealPluginMain, which the message then quotes.
    if (Lower(name) == "realpluginmain") return text + " (it exports " + name + ")";
  }
  return text;
}

}  // namespace

// Owns the loaded handle together with the path of its copy, and gives both up in the destructor.
// Copying is deleted because two owners would unload the same handle twice.
class SimHost::Library {
 public:
  Library(void* handle, std::string copy_path)
      : handle_(handle), copy_path_(std::move(copy_path)) {}
  ~Library() { UnloadLibraryCopy(handle_, copy_path_); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  void* Symbol(const char* name) const { return LibrarySymbol(handle_, name); }

 private:
  void* handle_;
  std::string copy_path_;
};

HostConfig HostOfVersion(double version) {
  HostConfig config;
  config.version = version;
  return config;
}

SimHost::SimHost(HostConfig config) : config_(std::move(config)) {
  // The host built last takes over the resolver and the debugger capture from an earlier one.
  active_host = this;
  InstallDebuggerCapture(&CaptureDebugString);
}

SimHost::~SimHost() {
  caller_references_.clear();
  // Instances still alive get their destructors while the plug-in is loaded.
  while (!objects_.empty()) {
    // The first entry is fetched anew each round, because dropping an object changes the map. The
    // loop ends through DropObject taking entries out of objects_.
    auto it = objects_.begin();
    // With the count forced to 1, the next drop is the last one: an object held three times goes
    // in one round.
    it->second->refs = 1;
    DropObject(it->first);
  }
  strings_.clear();
  // The library goes after the objects, whose destructors are code inside it.
  library_.reset();
  // A host built later may have taken the place already, and it must keep it.
  if (active_host == this) active_host = nullptr;
}

bool SimHost::Load(const std::string& plugin_path, std::string* error) {
  std::string ignored;
  // A caller may pass a null error, in which case the text goes to a local string and the code
  // below need not ask.
  std::string& message = error != nullptr ? *error : ignored;
  std::string bytes;
  std::string reason;
  if (!ReadFileBytes(plugin_path, &bytes, &reason)) {
    message = "cannot read " + plugin_path + ": " + reason;
    return false;
  }
  const BinaryInfo info = ReadBinary(bytes);
  // The message doubles as the verdict: empty means loadable, so a successful Load also leaves the
  // caller's error empty.
  message = WhyNotLoadable(plugin_path, info);
  if (!message.empty()) return false;
  std::string copy_path;
  void* handle = LoadLibraryCopy(bytes, &copy_path, &reason);
  if (handle == nullptr) {
    message = plugin_path + " cannot be loaded: " + reason;
    return false;
  }
  // Ownership passes to library_ before the entry is looked up, so a library without one is still
  // unloaded with the host.
  library_ = std::make_unique<Library>(handle, copy_path);
  auto main = reinterpret_cast<PluginMain>(library_->Symbol("REALPluginMain"));
  if (main == nullptr) {
    message = NoEntry(plugin_path, info);
    return false;
  }
  // Set again because another host may have been built since this one. REALPluginMain calls the
  // resolver before it returns, and those calls must land here.
  active_host = this;
  main(config_.null_resolver ? nullptr : &ResolveThroughActiveHost);
  return true;
}

// The pointer answers for whichever host is active when it is called, which need not be this one.
Resolver SimHost::HostResolver() const { return &ResolveThroughActiveHost; }

void* SimHost::HostResolverAnswer(const char* name) {
  const auto lock = Exclusive();
  const std::string wanted = Text(name);
  // Counted before the answer is known, so names the host refuses count too.
  ++resolver_calls_[wanted];
  void* answer = Resolve(wanted);
  // The callback runs while the lock is held, and it sees the answer the plug-in is about to get.
  if (config_.on_service_request) config_.on_service_request(wanted, answer != nullptr);
  if (config_.echo_service_requests) {
    std::printf("service %s: %s\n", wanted.c_str(), answer != nullptr ? "offered" : "not offered");
    // Flushed at once so that the line is out even if the plug-in crashes right after.
    std::fflush(stdout);
  }
  return answer;
}

// Null for every name the host does not offer, as a host without it answers.
void* SimHost::Resolve(const std::string& wanted) const {
  if (config_.resolver_answers_null || config_.missing.count(wanted) != 0) return nullptr;
  // A host without a version offers no service to ask for it, even if the name is not in the
  // missing set.
  if (wanted == "REALGetRBVersion" && !config_.version) return nullptr;
  return ServiceThroughResolver(wanted);
}

// Takes effect at the next resolver call. A pointer the plug-in has already been given stays with
// it.
void SimHost::SetMissing(const std::string& name, bool missing) {
  if (missing) {
    config_.missing.insert(name);
  } else {
    config_.missing.erase(name);
  }
}

void SimHost::CaptureDebugLine(const char* text) {
  const auto lock = Exclusive();
  debug_lines_.emplace_back(Text(text));
  if (config_.echo_debug_lines) std::printf("debugger: %s\n", debug_lines_.back().c_str());
}

int SimHost::ResolverCalls(const std::string& name) const {
  // Looked up with find, since operator[] would add an entry and can't be used on a const map. A
  // name not asked for counts 0.
  auto it = resolver_calls_.find(name);
  return it != resolver_calls_.end() ? it->second : 0;
}

std::vector<std::string> HostServiceNames() {
// Turns each entry of the service list into its name as a string literal with a comma after it, so
// the list itself becomes the initializer below.
#define QEL_SERVICE_NAME(name, result, parameters, found) #name,
  return {QEL_HOST_SERVICES(QEL_SERVICE_NAME)};
#undef QEL_SERVICE_NAME
}

// Nothing is put between the two parts, so ProgramDirectory has to end with its own separator.
std::string PluginBesideProgram() { return ProgramDirectory() + kPluginFileName; }

}  // namespace qel::sim
