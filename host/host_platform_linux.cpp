/*
 * Gives the simulated host its Linux services: reading files, loading a library from a temporary
 * copy, finding the program, passing on debugger text and reporting crashes. The first
 * SetCrashReport installs the signal handlers, and each call replaces the text they would print,
 * so ReportCrash works from memory filled beforehand. OutputDebugStringA passes its text to the
 * sink set by InstallDebuggerCapture, or to standard error while there is none.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "crash_line.h"
#include "host_platform.h"

namespace {
void (*debugger_sink)(const char*) = nullptr;

// The crash's line, printed once: the previous handler may end in another crash signal.
qel::sim::CrashLine g_crash_line;
// This type is one that a signal handler may write.
volatile sig_atomic_t g_crash_reported = 0;

struct CrashSignal {
  int number;
  // Filled when the handler is installed and put back by ReportCrash.
  struct sigaction previous;
  char name[64];  // strsignal's, read when installing: the handler may not call it
};
CrashSignal g_crash_signals[] = {
    {SIGSEGV, {}, {}}, {SIGBUS, {}, {}}, {SIGILL, {}, {}}, {SIGFPE, {}, {}}, {SIGABRT, {}, {}}};

void WriteToStandardError(const char* text) {
  // write may take just part of the text, so the loop continues where it stopped; an error or a
  // zero ends it and drops the rest.
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

void ReportCrash(int number, siginfo_t* info, void*) {
  for (CrashSignal& crash : g_crash_signals) {
    if (crash.number != number) continue;
    if (g_crash_reported == 0) {
      // Set before the printing, so that a second crash signal during it adds no second line.
      g_crash_reported = 1;
      g_crash_line.Write(crash.name, &WriteToStandardError);
    }
    // Must come before the handler returns, or the repeated fault would enter this handler again
    // without end.
    sigaction(number, &crash.previous, nullptr);
    // A fault returns to its instruction, which faults again under the previous action; a
    // signal that was sent is sent again.
    if (info->si_code <= 0) raise(number);
    return;
  }
}

void InstallCrashHandlers() {
  struct sigaction action = {};
  action.sa_sigaction = &ReportCrash;
  // Selects the handler form with three arguments, which brings the si_code that ReportCrash
  // tests.
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (CrashSignal& crash : g_crash_signals) {
    // The name is ready before the handler can run for this signal.
    std::snprintf(crash.name, sizeof crash.name, "%s", strsignal(crash.number));
    sigaction(crash.number, &action, &crash.previous);
  }
}

}  // namespace

// The plug-in finds this name in the process, as a debugger hooks it on Windows.
extern "C" __attribute__((visibility("default"))) void OutputDebugStringA(const char* text) {
  if (debugger_sink != nullptr) {
    debugger_sink(text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

namespace qel::sim {

const char* const kPluginFileName = "libQel.so";
// The package folder of the processor this host is built for.
#if defined(__x86_64__)
const char* const kLoadedPlatform = "Linux x86-64";
#elif defined(__aarch64__)
const char* const kLoadedPlatform = "Linux arm64";
#elif defined(__i386__)
const char* const kLoadedPlatform = "Linux X86";
#elif defined(__arm__)
const char* const kLoadedPlatform = "Linux ARM";
#else
#error "qelhost knows no package folder for this processor"
#endif

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error) {
  std::error_code ignored;
  // A stream can open a folder and fail only at the read, so folders are turned away first. A path
  // that does not exist passes this test without throwing and gets its reason from the open below.
  if (std::filesystem::is_directory(path, ignored)) {
    *error = "a folder, not a file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // Reaching the end of the file sets other flags; bad() singles out a real read error.
  if (file.bad()) {
    *error = "a read failed";
    return false;
  }
  return true;
}

void* LoadLibraryCopy(const std::string& bytes, std::string* copy_path, std::string* error) {
  std::error_code no_folder;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(no_folder);
  if (no_folder) {
    const char* tmpdir = std::getenv("TMPDIR");
    *error = "no temporary folder for a copy (" + no_folder.message() + ")" +
             (tmpdir != nullptr ? "; TMPDIR names \"" + std::string(tmpdir) +
                                      "\": set it to a folder, or unset it"
                                : "");
    return nullptr;
  }
  std::string name = (folder / "qel-plugin-XXXXXX.so").string();
  // The 3 is the length of ".so", which mkstemps leaves in place while it rewrites the six X's
  // inside `name`.
  const int fd = mkstemps(name.data(), 3);
  if (fd < 0) {
    *error = "cannot make a copy in " + folder.string() + " (" + std::strerror(errno) +
             "); set TMPDIR to a folder that takes one";
    return nullptr;
  }
  // A short write, as on a full disk, counts as a failure, so a truncated library is not loaded.
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  // RTLD_NOW makes an unresolved function fail here, with a reason, and not at its first call.
  // RTLD_LOCAL keeps the library's names from resolving those of libraries loaded later.
  void* library = written ? dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  // Once mapped the file is not needed: removing it now leaves nothing behind, even a crash.
  unlink(name.c_str());
  if (library == nullptr) {
    const std::string reason = written ? dlerror()
                                       : "cannot write a copy in " + folder.string() +
                                             "; set TMPDIR to a folder with room for one";
    // dlerror opens with the copy's name, which says nothing to the user.
    const std::string opening = name + ": ";
    *error =
        reason.compare(0, opening.size(), opening) == 0 ? reason.substr(opening.size()) : reason;
    return nullptr;
  }
  *copy_path = name;
  return library;
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

// The path goes unused, as the copy was unlinked when it was loaded.
void UnloadLibraryCopy(void* library, const std::string&) { dlclose(library); }

std::string ProgramPath() {
  char buffer[PATH_MAX] = {};
  // readlink adds no terminator, so the length it returns sets the end; a failure gives an empty
  // path.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  // "/opt/qel/qelhost" has its last slash at 8, so 9 characters remain: "/opt/qel/". With no
  // slash, npos + 1 is 0 and the result is empty.
  return path.substr(0, path.rfind('/') + 1);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void InstallDebuggerCapture(void (*sink)(const char*)) { debugger_sink = sink; }

void SetCrashReport(const std::string& head, const std::string& tail) {
  // The static runs the installation once. A second one would save ReportCrash as its own previous
  // action, and a fault would then repeat forever.
  static const bool installed = (InstallCrashHandlers(), true);
  (void)installed;
  g_crash_line.Set(head, tail);
}

}  // namespace qel::sim
