#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/allocation_faults.h"
#include "platform/linux_dl.h"
#include "platform/linux_gio.h"
#include "platform/platform.h"

namespace qel {

void* AllocZeroed(int64_t bytes) noexcept {
  if (bytes <= 0 || AllocationFails(AllocationKind::kZeroedBlock)) return nullptr;
  return std::calloc(1, static_cast<size_t>(bytes));
}

void FreeZeroed(void* block) noexcept { std::free(block); }

// A process that wants the debugger strings defines this name itself, as a
// debugger would hook it on Windows; the library never defines it. The line goes in one call,
// under the stream's lock: another thread's line never lands inside it.
void WriteDebugString(const char* text) noexcept {
  using Sink = void (*)(const char*);
  static const Sink sink = reinterpret_cast<Sink>(dlsym(RTLD_DEFAULT, "OutputDebugStringA"));
  if (sink != nullptr) {
    sink(text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

// The desktop's description of the file's type: the content type GIO finds for the file (by its
// name and what it holds, in the shared MIME database), in the words of the locale.
void ShellTypeName(const uint16_t* path, uint16_t (&type_name)[kTypeNameUnits]) noexcept {
  std::memset(type_name, 0, sizeof type_name);
  if (path == nullptr) return;
  const GioCalls* gio = LoadedGio();
  if (gio == nullptr) return;
  // A lone surrogate has no UTF-8 form: no file of such a name can be asked for.
  char* utf8_path = gio->g_utf16_to_utf8(path, -1, nullptr, nullptr, nullptr);
  if (utf8_path == nullptr) return;
  void* file = gio->g_file_new_for_path(utf8_path);
  gio->g_free(utf8_path);
  // Without an error record GIO only answers null, as for a missing file.
  void* info = gio->g_file_query_info(file, "standard::content-type", 0, nullptr, nullptr);
  gio->g_object_unref(file);
  if (info == nullptr) return;
  const char* content_type = gio->g_file_info_get_content_type(info);
  char* description =
      content_type != nullptr ? gio->g_content_type_get_description(content_type) : nullptr;
  gio->g_object_unref(info);
  if (description == nullptr) return;
  long units = 0;
  uint16_t* utf16 = gio->g_utf8_to_utf16(description, -1, nullptr, &units, nullptr);
  gio->g_free(description);
  if (utf16 == nullptr) return;
  // Cut to the room the shell's record has, never inside a surrogate pair.
  long kept = units < kTypeNameUnits - 1 ? units : kTypeNameUnits - 1;
  if (kept < units && utf16[kept] >= 0xDC00 && utf16[kept] <= 0xDFFF) --kept;
  std::memcpy(type_name, utf16, static_cast<size_t>(kept) * sizeof(uint16_t));
  gio->g_free(utf16);
}

}  // namespace qel
