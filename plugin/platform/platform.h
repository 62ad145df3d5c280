#ifndef QEL_PLATFORM_PLATFORM_H_
#define QEL_PLATFORM_PLATFORM_H_

// The operating-system calls the plug-in makes. Exactly one implementation is
// built: windows.cpp for the DLL, linux.cpp for the stand-in library.

#include <cstdint>

namespace qel {

// A zero-filled heap block; null when bytes <= 0 or memory is short.
void* AllocZeroed(int64_t bytes) noexcept;
// Releases a block from AllocZeroed; null is a no-op.
void FreeZeroed(void* block) noexcept;
// Hands one zero-terminated text to the system debugger channel, unchanged.
void WriteDebugString(const char* text) noexcept;

}  // namespace qel

#endif  // QEL_PLATFORM_PLATFORM_H_
