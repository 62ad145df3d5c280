#ifndef QEL_ABI_STRING_DATA_H_
#define QEL_ABI_STRING_DATA_H_

#include <cstddef>
#include <cstdint>

namespace qel {

// Filled by PluginGetStringData, handed back once to PluginDisposeStringData.
struct StringData {
  const void* data;       // host-owned bytes in the encoding asked for
  uint64_t length;        // in bytes
  uint8_t host_only[24];  // never read or written by the plug-in
};
static_assert(sizeof(StringData) == 40);
static_assert(offsetof(StringData, data) == 0);
static_assert(offsetof(StringData, length) == 8);
static_assert(offsetof(StringData, host_only) == 16);

}  // namespace qel

#endif  // QEL_ABI_STRING_DATA_H_
