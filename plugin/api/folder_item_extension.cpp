#include "api/folder_item_extension.h"

#include <cstdint>

#include "diagnostics/host_exception.h"
#include "platform/platform.h"
#include "text/folder_item_path.h"
#include "text/host_string_build.h"

namespace qel {
namespace {

// Volumes cannot be unmounted, ejected or flushed from here; force is ignored.
HostInteger VolumeStub(HostObject) noexcept { return -1; }

HostInteger VolumeStubWithDissenter(HostObject, uint8_t, HostInteger* dissenter_pid) noexcept {
  *dissenter_pid = 0;
  return -1;
}

HostObject VolumeInformationKVX(HostObject folder_item) noexcept {
  if (folder_item == nullptr) RaiseHostException("NilObjectException", "folderitem is nil");
  return nullptr;
}

// The system's description of the file's type (the Windows shell's; on Linux the desktop's, through
// GIO); nil when it has none or there is no path.
HostString KindKVX(HostObject folder_item) noexcept {
  if (folder_item == nullptr) {
    RaiseHostException("NilObjectException", "folderitem is nil");
    return nullptr;
  }
  FolderItemPath path(folder_item);
  const uint16_t* utf16_path = path.UnixFilePathUTF16();
  // An empty path names no file; the shell would describe something else for it.
  if (utf16_path == nullptr || utf16_path[0] == 0) return nullptr;
  uint16_t type_name[kTypeNameUnits];
  ShellTypeName(utf16_path, type_name);
  return UTF16ZToHostString(type_name);
}

// clang-format off
// Columns: function, setter, declaration, flags, attributes.
MethodDefinition methods[] = {
    {reinterpret_cast<void*>(&VolumeStub),              nullptr, "UnMountVolumeKVX(force as boolean = false) as integer",                        kConsoleSafe, {}},
    {reinterpret_cast<void*>(&VolumeStubWithDissenter), nullptr, "UnMountVolumeKVX(force as boolean, byref dissenterPID as integer) as integer", kConsoleSafe, {}},
    {reinterpret_cast<void*>(&VolumeStubWithDissenter), nullptr, "EjectVolumeKVX(force as boolean, byref dissenterPID as integer) as integer",   kConsoleSafe, {}},
    {reinterpret_cast<void*>(&VolumeStub),              nullptr, "FlushVolumeKVX as integer",                                                    kConsoleSafe, {}},
    {reinterpret_cast<void*>(&VolumeInformationKVX),    nullptr, "VolumeInformationKVX as VolumeInformationKVX",                                 kConsoleSafe, {}},
    {reinterpret_cast<void*>(&KindKVX),                 nullptr, "KindKVX as String",                                                            kConsoleSafe, {}},
};
// clang-format on

}  // namespace

// clang-format off
ClassDefinition FolderItemExtension = {
    15,               // version
    "FolderItem",     // the host class extended
    nullptr,          // super-class
    0,                // data size
    0,                // data offset
    nullptr,          // constructor
    nullptr,          // destructor
    {},               // properties
    ListOf(methods),  // methods
};
// clang-format on

}  // namespace qel
