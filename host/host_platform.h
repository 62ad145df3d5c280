#ifndef QEL_HOST_HOST_PLATFORM_H_
#define QEL_HOST_HOST_PLATFORM_H_

// What the simulated host needs of the operating system: loading a library
// from a private copy, and hearing the debugger strings of the process.

#include <string>
#include <vector>

namespace qel::sim {

// Loads a fresh temporary copy of the library at `path`, so that every load
// gets fresh process-wide state. Null on failure, with the reason in *error.
void* LoadLibraryCopy(const std::string& path, std::string* copy_path, std::string* error);
void* LibrarySymbol(void* library, const char* name);
void UnloadLibraryCopy(void* library, const std::string& copy_path);

std::string ProgramPath();       // the running program's own file
std::string ProgramDirectory();  // with a trailing separator
extern const char* const kPluginFileName;

// The program's arguments in UTF-8, whatever the system's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Every debugger string of the process reaches `sink` from now on.
void InstallDebuggerCapture(void (*sink)(const char* text));

}  // namespace qel::sim

#endif  // QEL_HOST_HOST_PLATFORM_H_
