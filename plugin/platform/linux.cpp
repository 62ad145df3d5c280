#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/allocation_faults.h"
#include "platform/platform.h"

namespace qel {

void* AllocZeroed(int64_t bytes) noexcept {
  if (bytes <= 0 || AllocationFails(AllocationKind::kZeroedBlock)) return nullptr;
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

namespace {

std::string Utf8FromUtf16(const uint16_t* units) {
  std::string utf8;
  for (size_t i = 0; units[i] != 0; ++i) {
    uint32_t value = units[i];
    if (value >= 0xD800 && value <= 0xDBFF && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      value = 0x10000 + ((value - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (value < 0x80) {
      utf8 += static_cast<char>(value);
    } else if (value < 0x800) {
      utf8 += static_cast<char>(0xC0 | (value >> 6));
      utf8 += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (value >> 12));
      utf8 += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (value & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (value >> 18));
      utf8 += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (value & 0x3F));
    }
  }
  return utf8;
}

void Put(const char* text, uint16_t* out) {
  while (*text != '\0') *out++ = static_cast<uint8_t>(*text++);
}

}  // namespace

// Stands in for the Windows shell: "File folder", "TXT File" by the extension, or "File".
void ShellTypeName(const uint16_t* path, uint16_t (&type_name)[kTypeNameUnits]) noexcept {
  std::memset(type_name, 0, sizeof type_name);
  struct stat status;
  if (path == nullptr || stat(Utf8FromUtf16(path).c_str(), &status) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    Put("File folder", type_name);
    return;
  }
  size_t name = 0;
  size_t dot = 0;
  size_t end = 0;
  for (; path[end] != 0; ++end) {
    if (path[end] == '/') name = end + 1;
    if (path[end] == '.') dot = end + 1;
  }
  if (dot <= name || dot == end) {
    Put("File", type_name);
    return;
  }
  constexpr size_t kSuffix = sizeof " File" - 1;
  size_t out = 0;
  for (size_t i = dot; i < end && out + kSuffix < kTypeNameUnits - 1; ++i) {
    const uint16_t unit = path[i];
    type_name[out++] = unit >= 'a' && unit <= 'z' ? static_cast<uint16_t>(unit - 'a' + 'A') : unit;
  }
  Put(" File", type_name + out);
}

}  // namespace qel
