#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace qel {

void* AllocZeroed(int64_t bytes) noexcept {
  if (bytes <= 0) return nullptr;
  return std::calloc(1, static_cast<size_t>(bytes));
}

void FreeZeroed(void* block) noexcept { std::free(block); }

// A process that wants the debugger strings defines this name itself, as a
// debugger would hook it on Windows; the library never defines it.
void WriteDebugString(const char* text) noexcept {
  using Sink = void (*)(const char*);
  static const Sink sink = reinterpret_cast<Sink>(dlsym(RTLD_DEFAULT, "OutputDebugStringA"));
  if (sink != nullptr) {
    sink(text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

}  // namespace qel
