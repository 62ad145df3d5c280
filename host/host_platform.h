#ifndef QEL_HOST_HOST_PLATFORM_H_
#define QEL_HOST_HOST_PLATFORM_H_

// What the simulated host needs of the operating system: reading a file, loading a library
// from a private copy, hearing the debugger strings of the process, and a line for a crash.

#include <string>
#include <vector>

namespace qel::sim {

// The whole file at `path`; false with the system's reason in *error.
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error);

// Loads `bytes` as a library from a fresh copy in the system's temporary folder, so that every
// load gets fresh process-wide state. The copy is gone when this returns on Linux; Windows keeps
// a loaded DLL's file, so there it goes at unload, or at a later load after a crash. Null on
// failure, with the system's reason in *error.
void* LoadLibraryCopy(const std::string& bytes, std::string* copy_path, std::string* error);
void* LibrarySymbol(void* library, const char* name);
void UnloadLibraryCopy(void* library, const std::string& copy_path);

// The platform folder, as a plug-in package spells it, of the libraries this host loads.
extern const char* const kLoadedPlatform;

std::string ProgramPath();       // the running program's own file
std::string ProgramDirectory();  // with a trailing separator
extern const char* const kPluginFileName;

// The program's arguments in UTF-8, whatever the system's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Every debugger string of the process reaches `sink` from now on.
void InstallDebuggerCapture(void (*sink)(const char* text));

// From now on a crash of the process (a fault, an illegal instruction, an abort) first prints
//   HEAD (CAUSE) TAIL
// as one line to standard error, CAUSE naming the fault as the system does; the process then
// ends as the crash would have ended it. An empty head prints nothing.
//   SetCrashReport("libQel.so: crashed", "while starting, after asking for REALGetRBVersion");
void SetCrashReport(const std::string& head, const std::string& tail);

}  // namespace qel::sim

#endif  // QEL_HOST_HOST_PLATFORM_H_
