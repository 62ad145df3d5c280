#ifndef QEL_SERVICES_SCOPED_HOST_STRING_H_
#define QEL_SERVICES_SCOPED_HOST_STRING_H_

#include "abi/handles.h"
#include "services/host_services.h"

namespace qel {

// Owns one reference to a host string and gives it back however the scope is
// left, a failure passing through included, unless released as a result.
class ScopedHostString {
 public:
  explicit ScopedHostString(HostString s) noexcept : s_(s) {}
  ~ScopedHostString() {
    if (s_ != nullptr) REALUnlockString(s_);
  }
  ScopedHostString(const ScopedHostString&) = delete;
  ScopedHostString& operator=(const ScopedHostString&) = delete;

  HostString get() const noexcept { return s_; }
  [[nodiscard]] HostString Release() noexcept {
    HostString s = s_;
    s_ = nullptr;
    return s;
  }

 private:
  HostString s_;
};

}  // namespace qel

#endif  // QEL_SERVICES_SCOPED_HOST_STRING_H_
