#ifndef QEL_PLATFORM_PLATFORM_H_
#define QEL_PLATFORM_PLATFORM_H_

// The operating-system calls the plug-in makes. Exactly one implementation is
// built: windows.cpp for the DLL, linux.cpp (with linux_gio.cpp) for the Linux library.

#include <cstdint>

namespace qel {

// A zero-filled heap block; null when bytes <= 0 or memory is short.
void* AllocZeroed(int64_t bytes) noexcept;
// Releases a block from AllocZeroed; null is a no-op.
void FreeZeroed(void* block) noexcept;
// A copy of a zero-terminated text by the runtime's string duplication; null when memory is short.
char* DuplicateText(const char* text) noexcept;
// Releases a copy from DuplicateText; null is a no-op.
void FreeText(char* text) noexcept;
// Hands one zero-terminated text to the system debugger channel, unchanged; on Linux the
// process's own OutputDebugStringA where it defines one, else one line on standard error.
void WriteDebugString(const char* text) noexcept;

// Room for the shell's type name, terminator included.
constexpr int kTypeNameUnits = 80;
// The shell's description of the type of the file at `path` (zero-terminated UTF-16),
// as zero-terminated UTF-16; all zero when the shell cannot tell, as for a missing file.
// On Linux the desktop's, through GIO; all zero too where GIO cannot be loaded.
void ShellTypeName(const uint16_t* path, uint16_t (&type_name)[kTypeNameUnits]) noexcept;

}  // namespace qel

#endif  // QEL_PLATFORM_PLATFORM_H_
