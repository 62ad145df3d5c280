// What the DLL gives back when a host frees it, linked into the DLL alone.

#include <windows.h>

namespace __gnu_cxx {
// Frees the emergency exception pool that the statically linked C++ runtime allocates at load;
// the hook memory checkers call, which no header declares.
void __freeres() noexcept;
}  // namespace __gnu_cxx

// Freed by FreeLibrary (no lpReserved) the pool goes back, else every load keeps it. At process
// exit (lpReserved set) nothing runs: the process gives everything back at once.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
  return TRUE;
}
