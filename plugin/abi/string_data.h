#ifndef QEL_ABI_STRING_DATA_H_
#define QEL_ABI_STRING_DATA_H_

#include <cstddef>
#include <cstdint>

#include "abi/data_model.h"

namespace qel {

// Filled by PluginGetStringData, handed back once to PluginDisposeStringData. The host sizes the
// whole record by its word: the length, which the host's Integer holds, and the three words only
// the host reads are each a word wide, as the pointer is.
struct StringData {
  const void* data;       // host-owned bytes in the encoding asked for
  HostWord length;        // in bytes
  HostWord host_only[3];  // never read or written by the plug-in
};
static_assert(sizeof(StringData) == ByWord(40, 20));
static_assert(offsetof(StringData, data) == 0);
static_assert(offsetof(StringData, length) == ByWord(8, 4));
static_assert(offsetof(StringData, host_only) == ByWord(16, 8));

}  // namespace qel

#endif  // QEL_ABI_STRING_DATA_H_
