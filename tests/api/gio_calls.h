#ifndef QEL_TESTS_API_GIO_CALLS_H_
#define QEL_TESTS_API_GIO_CALLS_H_

// The few GIO calls the tests make to ask the desktop what a file is, declared in the target's
// own widths: a build for another processor has only that processor's GIO libraries, and this
// machine's GLib headers size gsize, gint64 and pointers for x86-64. Where GLib's headers are
// at hand (QEL_GIO_HEADERS, the build for this machine) they come first, so that a declaration
// here that disagrees with theirs stops the compile.
//   GFile* file = g_file_new_for_path("/tmp/notes.txt");

#if defined(QEL_GIO_HEADERS)
#include <gio/gio.h>
#else
extern "C" {
using gchar = char;
using gpointer = void*;
using GFile = struct _GFile;
using GFileInfo = struct _GFileInfo;
using GCancellable = struct _GCancellable;
using GError = struct _GError;
// An enumeration of GIO's, which every Linux ABI passes as an int.
using GFileQueryInfoFlags = int;
}
#endif

extern "C" {
GFile* g_file_new_for_path(const char* path);
GFileInfo* g_file_query_info(GFile* file, const char* attributes, GFileQueryInfoFlags flags,
                             GCancellable* cancellable, GError** error);
const char* g_file_info_get_content_type(GFileInfo* info);
gchar* g_content_type_get_description(const gchar* type);
void g_object_unref(gpointer object);
void g_free(gpointer memory);
const gchar* const* g_get_language_names(void);
}

namespace qel::testing {

// GIO's name of the attribute that holds a file's content type.
inline constexpr char kContentTypeAttribute[] = "standard::content-type";

}  // namespace qel::testing

#endif  // QEL_TESTS_API_GIO_CALLS_H_
