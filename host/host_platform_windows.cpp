#include <windows.h>
// windows.h first: the shell's header builds on it.
#include <shellapi.h>

#include <string>

#include "host_platform.h"
#include "wide_text_windows.h"

namespace qel::sim {
namespace {

void (*debugger_sink)(const char*) = nullptr;

// OutputDebugStringA raises DBG_PRINTEXCEPTION_C in the calling process:
// information 0 is the length with the terminator, 1 the text.
LONG CALLBACK CatchDebugString(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const size_t length = static_cast<size_t>(record->ExceptionInformation[0]);
  const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
  if (debugger_sink != nullptr && text != nullptr) {
    debugger_sink(std::string(text, length > 0 ? length - 1 : 0).c_str());
  }
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), units);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

const char* const kPluginFileName = "Qel.dll";

void* LoadLibraryCopy(const std::string& path, std::string* copy_path, std::string* error) {
  wchar_t directory[MAX_PATH] = {};
  wchar_t name[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, directory) == 0 || GetTempFileNameW(directory, L"qel", 0, name) == 0) {
    *error = "cannot create a temporary copy";
    return nullptr;
  }
  if (!CopyFileW(Wide(path).c_str(), name, FALSE)) {
    *error = "cannot copy " + path;
    DeleteFileW(name);
    return nullptr;
  }
  HMODULE library = LoadLibraryW(name);
  if (library == nullptr) {
    *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    DeleteFileW(name);
    return nullptr;
  }
  *copy_path = Utf8(name);
  return reinterpret_cast<void*>(library);
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void UnloadLibraryCopy(void* library, const std::string& copy_path) {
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
  return path.substr(0, path.find_last_of("\\/") + 1);
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

void InstallDebuggerCapture(void (*sink)(const char*)) {
  static PVOID handler = AddVectoredExceptionHandler(1, CatchDebugString);
  (void)handler;
  debugger_sink = sink;
}

}  // namespace qel::sim
