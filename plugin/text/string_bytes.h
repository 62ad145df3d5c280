#ifndef QEL_TEXT_STRING_BYTES_H_
#define QEL_TEXT_STRING_BYTES_H_

#include <cstdint>

#include "abi/handles.h"
#include "services/scoped_host_string.h"

namespace qel {

// Locks a host string for its own lifetime, where the host can lock it, and shows the
// bytes the host stores for it, in the string's own encoding.
class StringBytes {
 public:
  explicit StringBytes(HostString s) noexcept;
  StringBytes(const StringBytes&) = delete;
  StringBytes& operator=(const StringBytes&) = delete;

  const uint8_t* bytes() const noexcept { return bytes_; }  // null when there are none
  int64_t length() const noexcept { return length_; }       // 0 whenever bytes() is null

 private:
  ScopedHostString lock_;  // the string, while locked
  const uint8_t* bytes_ = nullptr;
  int64_t length_ = 0;
};

}  // namespace qel

#endif  // QEL_TEXT_STRING_BYTES_H_
