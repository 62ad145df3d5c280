/*
 * Reads a host string's pointer and length once, at construction, after trying to lock it.
 */
#include "text/string_bytes.h"

#include "diagnostics/debug_log.h"
#include "services/host_services.h"

namespace qel {

StringBytes::StringBytes(HostString s) noexcept {
  if (s == nullptr) return;
  // Where locking fails, lock_ stays empty but the bytes are still read.
  if (REALLockString(s)) lock_.Reset(s);
  uint64_t length = 0;
  bytes_ = reinterpret_cast<const uint8_t*>(CStringOfHostString(s, &length));
  length_ = static_cast<int64_t>(length);
  if (bytes_ == nullptr && length_ != 0) {
    length_ = 0;
    if (IsDebugging()) LogMessage("data is NULL, so size fixed to zero.");
  }
}

}  // namespace qel
