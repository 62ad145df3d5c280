#ifndef QEL_PLATFORM_LINUX_GIO_H_
#define QEL_PLATFORM_LINUX_GIO_H_

// The few functions of GIO and GLib the plug-in calls, found when first needed, so that the
// library loads without GLib and a process without it only gets no type names.

#include <cstdint>

namespace qel {

// Each as GLib declares it; the types GIO keeps to itself are void here, its flags unsigned.
struct GioCalls {
  void* (*g_file_new_for_path)(const char* path);
  void* (*g_file_query_info)(void* file, const char* attributes, unsigned int flags,
                             void* cancellable, void** error);
  const char* (*g_file_info_get_content_type)(void* info);
  char* (*g_content_type_get_description)(const char* type);
  char* (*g_utf16_to_utf8)(const uint16_t* text, long length, long* items_read, long* items_written,
                           void** error);
  uint16_t* (*g_utf8_to_utf16)(const char* text, long length, long* items_read, long* items_written,
                               void** error);
  void (*g_object_unref)(void* object);
  void (*g_free)(void* memory);
};

inline constexpr char kGioLibrary[] = "libgio-2.0.so.0";

// Opens `library` and fills every member of `calls` from it (GLib's own come with GIO); false
// when it cannot be opened or lacks one.
bool LoadGio(const char* library, GioCalls* calls) noexcept;

// GIO as loaded at first use and kept from then on; null where it cannot be loaded. Only the
// platform library that tests link can be told to answer otherwise.
const GioCalls* LoadedGio() noexcept;

// From now on LoadedGio loads `library` in GIO's place at every call, a name no library has
// making GIO unloadable; null gives GIO back.
void UseGioForTesting(const char* library) noexcept;

}  // namespace qel

#endif  // QEL_PLATFORM_LINUX_GIO_H_
