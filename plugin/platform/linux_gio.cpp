/*
 * Opens a library at run time and fills a table of function pointers from it, one exported name
 * for each member.
 */
#include "platform/linux_gio.h"

#include "platform/linux_dl.h"

namespace qel {
namespace {

template <typename Function>
bool Bind(void* library, const char* name, Function* slot) noexcept {
  *slot = reinterpret_cast<Function>(dlsym(library, name));
  return *slot != nullptr;
}

}  // namespace

// Once opened the library stays open, as GIO expects of whatever has used it.
bool LoadGio(const char* library, GioCalls* calls) noexcept {
  // RTLD_NOW makes an unresolved function show up here as a null handle, not later at a call;
  // RTLD_LOCAL keeps the library's names out of the global scope.
  void* gio = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  // Stops at the first name not found, leaving later members unfilled: after false the table must
  // not be used.
  return gio != nullptr && Bind(gio, "g_file_new_for_path", &calls->g_file_new_for_path) &&
         Bind(gio, "g_file_query_info", &calls->g_file_query_info) &&
         Bind(gio, "g_file_info_get_content_type", &calls->g_file_info_get_content_type) &&
         Bind(gio, "g_content_type_get_description", &calls->g_content_type_get_description) &&
         Bind(gio, "g_utf16_to_utf8", &calls->g_utf16_to_utf8) &&
         Bind(gio, "g_utf8_to_utf16", &calls->g_utf8_to_utf16) &&
         Bind(gio, "g_object_unref", &calls->g_object_unref) && Bind(gio, "g_free", &calls->g_free);
}

}  // namespace qel
