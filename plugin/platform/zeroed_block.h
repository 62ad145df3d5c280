#ifndef QEL_PLATFORM_ZEROED_BLOCK_H_
#define QEL_PLATFORM_ZEROED_BLOCK_H_

#include <cstdint>

#include "platform/platform.h"

namespace qel {

// Owns one zero-filled block for the span of a scope, unless handed over.
class ZeroedBlock {
 public:
  explicit ZeroedBlock(int64_t bytes) noexcept : block_(AllocZeroed(bytes)) {}
  ~ZeroedBlock() {
    if (block_ != nullptr) {
      FreeZeroed(block_);
      block_ = nullptr;
    }
  }
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;

  void* get() const noexcept { return block_; }
  explicit operator bool() const noexcept { return block_ != nullptr; }

  // Gives the block away for good (to the host); the holder no longer frees it.
  [[nodiscard]] void* Release() noexcept {
    void* block = block_;
    block_ = nullptr;
    return block;
  }

 private:
  void* block_;
};

}  // namespace qel

#endif  // QEL_PLATFORM_ZEROED_BLOCK_H_
