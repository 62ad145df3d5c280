/*
 * Asks GIO for the file's content type and returns that type's description, copied into a
 * std::string before the GLib buffer is freed.
 */
#include "api/gio_calls.h"
#include "api/shell_says.h"

namespace qel::testing {

std::string ShellSays(const std::filesystem::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info =
      g_file_query_info(file, kContentTypeAttribute, GFileQueryInfoFlags{}, nullptr, nullptr);
  // Released before the null check, so the early return also leaves nothing held.
  g_object_unref(file);
  if (info == nullptr) return "";
  gchar* description = g_content_type_get_description(g_file_info_get_content_type(info));
  g_object_unref(info);
  std::string text = description;
  g_free(description);
  return text;
}

}  // namespace qel::testing
