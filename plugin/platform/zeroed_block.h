#ifndef QEL_PLATFORM_ZEROED_BLOCK_H_
#define QEL_PLATFORM_ZEROED_BLOCK_H_

#include <cstdint>

#include "platform/platform.h"
#include "platform/scoped_generic.h"

namespace qel {

template <typename T>
struct ZeroedBlockTraits {
  static T* InvalidValue() noexcept { return nullptr; }
  static void Free(T* block) noexcept { FreeZeroed(block); }
};

// A block from AllocZeroed seen as T, held for the span of a scope unless handed on.
template <typename T>
using ScopedZeroed = ScopedGeneric<T*, ZeroedBlockTraits<T>>;

// AllocZeroed, seen as T.
template <typename T>
[[nodiscard]] T* AllocZeroedAs(int64_t bytes) noexcept {
  return static_cast<T*>(AllocZeroed(bytes));
}

// Allocates one zero-filled block and owns it for the span of a scope, unless handed over.
class ZeroedBlock : public ScopedZeroed<void> {
 public:
  explicit ZeroedBlock(int64_t bytes) noexcept : ScopedZeroed<void>(AllocZeroed(bytes)) {}
};

}  // namespace qel

#endif  // QEL_PLATFORM_ZEROED_BLOCK_H_
