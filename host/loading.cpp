// Loading the plug-in and answering its resolver: a fresh copy of the library, its
// REALPluginMain, and null for every name the host does not offer.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "host_platform.h"
#include "live_handles.h"
#include "services.h"
#include "sim_host.h"
#include "text_helpers.h"

namespace qel::sim {
namespace {

void* ResolveThroughActiveHost(const char* name) {
  return active_host != nullptr ? active_host->HostResolverAnswer(name) : nullptr;
}

void CaptureDebugString(const char* text) {
  if (active_host != nullptr) active_host->CaptureDebugLine(text);
}

}  // namespace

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
  active_host = this;
  InstallDebuggerCapture(&CaptureDebugString);
}

SimHost::~SimHost() {
  caller_references_.clear();
  // Instances still alive get their destructors while the plug-in is loaded.
  while (!objects_.empty()) {
    auto it = objects_.begin();
    it->second->refs = 1;
    DropObject(it->first);
  }
  strings_.clear();
  library_.reset();
  if (active_host == this) active_host = nullptr;
}

bool SimHost::Load(const std::string& plugin_path, std::string* error) {
  std::string reason;
  std::string copy_path;
  void* handle = LoadLibraryCopy(plugin_path, &copy_path, &reason);
  if (handle == nullptr) {
    if (error != nullptr) *error = reason;
    return false;
  }
  library_ = std::make_unique<Library>(handle, copy_path);
  auto main = reinterpret_cast<PluginMain>(library_->Symbol("REALPluginMain"));
  if (main == nullptr) {
    if (error != nullptr) *error = "no REALPluginMain in " + plugin_path;
    return false;
  }
  active_host = this;
  main(config_.null_resolver ? nullptr : &ResolveThroughActiveHost);
  return true;
}

Resolver SimHost::HostResolver() const { return &ResolveThroughActiveHost; }

void* SimHost::HostResolverAnswer(const char* name) {
  const std::string wanted = Text(name);
  ++resolver_calls_[wanted];
  void* answer = Resolve(wanted);
  if (config_.echo_service_requests) {
    std::printf("service %s: %s\n", wanted.c_str(), answer != nullptr ? "offered" : "not offered");
    std::fflush(stdout);
  }
  return answer;
}

// Null for every name the host does not offer, as a host without it answers.
void* SimHost::Resolve(const std::string& wanted) const {
  if (config_.resolver_answers_null || config_.missing.count(wanted) != 0) return nullptr;
  if (wanted == "REALGetRBVersion" && !config_.version) return nullptr;
  return ServiceThroughResolver(wanted);
}

void SimHost::SetMissing(const std::string& name, bool missing) {
  if (missing) {
    config_.missing.insert(name);
  } else {
    config_.missing.erase(name);
  }
}

void SimHost::CaptureDebugLine(const char* text) {
  debug_lines_.emplace_back(Text(text));
  if (config_.echo_debug_lines) std::printf("debugger: %s\n", debug_lines_.back().c_str());
}

int SimHost::ResolverCalls(const std::string& name) const {
  auto it = resolver_calls_.find(name);
  return it != resolver_calls_.end() ? it->second : 0;
}

std::string PluginBesideProgram() { return ProgramDirectory() + kPluginFileName; }

}  // namespace qel::sim
