/*
 * Gives the simulated host its Windows services: reading files, loading libraries from private
 * copies, finding the program and its arguments, catching debugger text and reporting crashes.
 * Paths are UTF-8 outside and UTF-16 at the system calls, with Wide and Utf8 between them. A copy
 * stays on disk while its DLL is loaded; UnloadLibraryCopy deletes it, and a later LoadLibraryCopy
 * clears those left by ended processes. Debugger text comes through a vectored exception handler
 * and crashes through the unhandled exception filter, each installed on first use.
 */
#include <windows.h>
// windows.h first: the shell's header builds on it.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

#include "crash_line.h"
#include "host_platform.h"
#include "wide_text_windows.h"

namespace qel::sim {
namespace {

void (*debugger_sink)(const char*) = nullptr;

// OutputDebugStringA raises DBG_PRINTEXCEPTION_C in the calling process:
// information 0 is the length with the terminator, 1 the text.
LONG CALLBACK CatchDebugString(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  // Other exceptions, real faults among them, go on to the next handler.
  if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const size_t length = static_cast<size_t>(record->ExceptionInformation[0]);
  const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
  if (debugger_sink != nullptr && text != nullptr) {
    // "hi" arrives with length 3 and 2 characters are copied. The test for zero keeps the
    // subtraction from wrapping to a huge size.
    debugger_sink(std::string(text, length > 0 ? length - 1 : 0).c_str());
  }
  // Ends the search for a handler, so OutputDebugStringA returns to its caller as usual, even when
  // there is no sink.
  return EXCEPTION_CONTINUE_EXECUTION;
}

// The system's text for an error code, with its number: "Access is denied (error 5)".
std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, to be
  // freed with LocalFree. A code without a text leaves null and length 0, which the lines below
  // accept.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text != nullptr ? text : L"", length);
  LocalFree(text);
  // Some texts name the file by an insert the caller would fill: "Bad EXE format for %1".
  for (size_t at = message.find(L"%1"); at != std::wstring::npos; at = message.find(L"%1")) {
    // The replacement holds no %1, so searching again from the start comes to an end.
    message.replace(at, 2, L"the file");
  }
  // System texts end in a full stop and a line break, which would stand before the number in
  // parentheses.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return (message.empty() ? "" : Utf8(message) + " ") + "(error " + std::to_string(code) + ")";
}

// Copies are named qelhost-PROCESS-COUNT.dll, so that one whose process has ended, by a crash,
// is known to be nobody's.
const wchar_t kCopyPrefix[] = L"qelhost-";

bool ProcessRuns(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  // A refusal proves that the process exists; other errors are taken to mean that it is gone.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD status = 0;
  // An ended process can still be opened while someone holds a handle to it, so its exit code
  // decides.
  const bool runs = GetExitCodeProcess(process, &status) && status == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

// `folder` must end with a separator, since the names are appended directly.
void RemoveCopiesOfEndedHosts(const std::wstring& folder) {
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + kCopyPrefix + L"*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // std::size counts the terminator, so 9 - 1 skips the 8 characters of the prefix. In
    // qelhost-4120-2.dll the number read is 4120, and `end` stops at the hyphen after it.
    const wchar_t* id_text = found.cFileName + std::size(kCopyPrefix) - 1;
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(id_text, &end, 10);
    // A name without a number and a hyphen is left alone, and so are this process's own copies,
    // which may be loaded.
    if (end != id_text && *end == L'-' && id != GetCurrentProcessId() &&
        !ProcessRuns(static_cast<DWORD>(id))) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The crash's line, printed once whichever thread crashes first.
CrashLine g_crash_line;
LONG g_crash_reported = 0;

struct ExceptionName {
  DWORD code;
  const char* name;
};
// A code that is not listed here is reported by its number.
const ExceptionName kExceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {EXCEPTION_IN_PAGE_ERROR, "in-page error"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned data"},
};

void WriteToStandardError(const char* text) {
  DWORD written = 0;
  // Goes straight to the handle: text in the C library's buffers would be lost when
  // TerminateProcess ends the process.
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

// The report, then the end of the process with the exception's code. Handing on to the system
// (wine's debugger) would leave the status to it, and wine's is sometimes 0 after a crash.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  // The exchange returns the old value, so just one thread sees 0 and prints.
  if (InterlockedExchange(&g_crash_reported, 1) == 0) {
    char cause[64];
    // The number is the fallback, overwritten below when the code has a name.
    std::snprintf(cause, sizeof cause, "exception 0x%08lX", static_cast<unsigned long>(code));
    for (const ExceptionName& known : kExceptionNames) {
      if (known.code == code) std::snprintf(cause, sizeof cause, "%s", known.name);
    }
    g_crash_line.Write(cause, &WriteToStandardError);
  }
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  // The length -1 makes the count include the terminator: "Qel" gives 4 units, and the last resize
  // leaves 3. A failed conversion gives 0, so one unit is allotted and then dropped, leaving an
  // empty string. Text after an embedded null is not converted.
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), units);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  // Measured first because the byte count can exceed the unit count: an accented Latin letter is
  // one unit but two bytes.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

const char* const kPluginFileName = "Qel.dll";
// The package folder of the processor this host is built for.
#if defined(__x86_64__)
const char* const kLoadedPlatform = "Windows x86-64";
#elif defined(__i386__)
const char* const kLoadedPlatform = "Windows";
#else
#error "qelhost.exe knows no package folder for this processor"
#endif

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error) {
  // Others may read the file at the same time, but the open fails while someone has it open for
  // writing.
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = SystemMessage(GetLastError());
    return false;
  }
  bytes->clear();
  char block[1 << 16];
  DWORD got = 0;
  BOOL read = FALSE;
  // A successful read of no bytes is the end of the file; a failed one leaves `read` false, which
  // decides the result below.
  while ((read = ReadFile(file, block, sizeof block, &got, nullptr)) && got > 0) {
    bytes->append(block, got);
  }
  // Asked before CloseHandle, which may replace the error code.
  if (!read) *error = SystemMessage(GetLastError());
  CloseHandle(file);
  return read != FALSE;
}

void* LoadLibraryCopy(const std::string& bytes, std::string* copy_path, std::string* error) {
  wchar_t folder[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, folder) == 0) {
    *error = "no temporary folder for a copy: " + SystemMessage(GetLastError());
    return nullptr;
  }
  RemoveCopiesOfEndedHosts(folder);
  // A new number gives each load its own path. Loading a path that is already loaded would return
  // the same module with its old state.
  static unsigned copies = 0;
  const std::wstring name = std::wstring(folder) + kCopyPrefix +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++copies) + L".dll";
  // CREATE_ALWAYS replaces a file left by an ended process that had the same id, which the
  // clearing above skips.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot make a copy in " + Utf8(folder) + ": " + SystemMessage(GetLastError());
    return nullptr;
  }
  DWORD written = 0;
  const BOOL wrote =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  // Kept because CloseHandle may replace the error code.
  const DWORD write_error = GetLastError();
  // The handle shares nothing, so LoadLibraryW could not open the file while it is still held.
  CloseHandle(file);
  HMODULE library = wrote ? LoadLibraryW(name.c_str()) : nullptr;
  if (library == nullptr) {
    const DWORD code = wrote ? GetLastError() : write_error;
    *error = (wrote ? "" : "cannot write a copy in " + Utf8(folder) + ": ") + SystemMessage(code);
    DeleteFileW(name.c_str());
    return nullptr;
  }
  *copy_path = Utf8(name);
  return reinterpret_cast<void*>(library);
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void UnloadLibraryCopy(void* library, const std::string& copy_path) {
  // The library goes first, as Windows refuses to delete the file of a loaded DLL.
  FreeLibrary(static_cast<HMODULE>(library));
  DeleteFileW(Wide(copy_path).c_str());
}

std::string ProgramPath() {
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return Utf8(buffer);
}

std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  // Either separator counts; with neither, npos + 1 is 0 and the result is empty.
  return path.substr(0, path.find_last_of("\\/") + 1);
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  // argv has already been converted to the system's code page, so the command line is taken again
  // in UTF-16. The array and its strings are one block, freed by a single LocalFree; null gives no
  // arguments.
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

void SetCrashReport(const std::string& head, const std::string& tail) {
  // The filter is set once; later calls change just the text.
  static const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(ReportCrash);
  (void)previous;
  g_crash_line.Set(head, tail);
}

void InstallDebuggerCapture(void (*sink)(const char*)) {
  // The 1 puts this handler ahead of those already added. It is added once, and later calls just
  // replace the sink.
  static PVOID handler = AddVectoredExceptionHandler(1, CatchDebugString);
  (void)handler;
  debugger_sink = sink;
}

}  // namespace qel::sim
