#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include "host_platform.h"

namespace {
void (*debugger_sink)(const char*) = nullptr;
}  // namespace

// The plug-in finds this name in the process, as a debugger hooks it on Windows.
extern "C" __attribute__((visibility("default"))) void OutputDebugStringA(const char* text) {
  if (debugger_sink != nullptr) {
    debugger_sink(text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

namespace qel::sim {

const char* const kPluginFileName = "libQel.so";

void* LoadLibraryCopy(const std::string& path, std::string* copy_path, std::string* error) {
  std::ifstream source(path, std::ios::binary);
  if (!source) {
    *error = "cannot open " + path;
    return nullptr;
  }
  char name[] = "/tmp/qel-plugin-XXXXXX.so";
  int fd = mkstemps(name, 3);
  if (fd < 0) {
    *error = "cannot create a temporary copy";
    return nullptr;
  }
  close(fd);
  {
    std::ofstream copy(name, std::ios::binary | std::ios::trunc);
    copy << source.rdbuf();
  }
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    *error = dlerror();
    unlink(name);
    return nullptr;
  }
  *copy_path = name;
  return library;
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void UnloadLibraryCopy(void* library, const std::string& copy_path) {
  dlclose(library);
  unlink(copy_path.c_str());
}

std::string ProgramPath() {
  char buffer[PATH_MAX] = {};
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  return path.substr(0, path.rfind('/') + 1);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void InstallDebuggerCapture(void (*sink)(const char*)) { debugger_sink = sink; }

}  // namespace qel::sim
