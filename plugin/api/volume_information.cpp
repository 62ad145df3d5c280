/*
 * Describes the VolumeInformationKVX class to the host and serves its read-only properties from
 * the data block the plug-in keeps in each instance. Most properties name the standard accessor
 * and the offset of their field, so no code here runs for them; the Int64 ones go through getters
 * that find the block with DataOf. The code here never fills the block: it reads the numbers and,
 * when an instance is destroyed, gives back the references its handles hold. The class record at
 * the end ties the tables and the destructor together, and DataOf needs that same record to find
 * an instance's data.
 */
#include "api/volume_information.h"

#include <cstddef>

#include "api/empty_member.h"
#include "registration/instance_data.h"
#include "services/host_services.h"

namespace qel {
namespace {

// Finds the plug-in's block inside an instance, for the Int64 getters and the destructor. The
// result points into the instance itself, so it must not be kept beyond the call that asked for
// it.
VolumeInformationData* DataOf(HostObject instance) noexcept {
  // The class record goes along because its data offset is written by the host: it starts as 0 in
  // the definition below, so the lookup is meaningful only for instances of a class the host has
  // already taken.
  return InstanceData<VolumeInformationData>(instance, VolumeInformationClass);
}

// Int64 properties have getters of their own; the parameter after the instance is ignored.
int64_t TotalBytes(HostObject instance, HostWord) noexcept { return DataOf(instance)->total_bytes; }
// The getter itself picks the field, so its row in the table leaves the parameter at 0, where a
// standard accessor's row holds an offset.
int64_t FreeBytes(HostObject instance, HostWord) noexcept { return DataOf(instance)->free_bytes; }
// The result stays 64 bits wide on a 32-bit host too, where an Integer field such as file_count
// has only 4 bytes.
int64_t TotalBlocks(HostObject instance, HostWord) noexcept {
  return DataOf(instance)->total_blocks;
}
int64_t FreeBlocks(HostObject instance, HostWord) noexcept { return DataOf(instance)->free_blocks; }

// Gives back the one reference behind each handle that is set. With name and root_fs_ref set and
// root null, it makes one REALUnlockString call and one REALUnlockObject call, and leaves all
// three fields null. A new field that holds a host reference needs its own step here, or its
// reference is never returned; the plain numbers and Booleans need none.
void DestroyVolumeInformation(HostObject instance) noexcept {
  VolumeInformationData* data = DataOf(instance);
  // Null means that no reference is held, so there is nothing to give back.
  if (data->name != nullptr) {
    REALUnlockString(data->name);
    // Cleared only after the unlock, which still reads the handle from the field. Once it is null,
    // a second pass over the same data cannot give the reference back twice.
    data->name = nullptr;
  }
  // A FolderItem is a host object, not a string, so it goes back through the object service; the
  // two handle types are distinct and the compiler rejects a mix-up.
  if (data->root != nullptr) {
    REALUnlockObject(data->root);
    data->root = nullptr;
  }
  // The MemoryBlock is a host object as well and holds a reference of its own, independent of
  // root, so either can be set without the other.
  if (data->root_fs_ref != nullptr) {
    REALUnlockObject(data->root_fs_ref);
    data->root_fs_ref = nullptr;
  }
}

// 0x4 | 0x2 = 0x6: usable in console applications and not offered for editing at design time. No
// scope or target bit is set. These flags do not make a property read-only; the null setter in
// each row does. The offsets in the rows follow the host's word, so FolderCount is read at 40 on a
// 64-bit host and at 36 on a 32-bit one.
constexpr MemberFlags kPropertyFlags = kConsoleSafe | kPropertyRuntimeOnly;

// clang-format off
// Every property is read-only. Columns: group, name, type, flags, getter, setter,
// parameter, host words, attribute count, attributes.
PropertyDefinition properties[] = {
    {nullptr, "FileCount",             "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, file_count),               {}, 0, nullptr},
    {nullptr, "FolderCount",           "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, folder_count),             {}, 0, nullptr},
    {nullptr, "Totalbytes",            "Int64",       kPropertyFlags, reinterpret_cast<void*>(&TotalBytes),  nullptr, 0,                                                         {}, 0, nullptr},
    {nullptr, "Freebytes",             "Int64",       kPropertyFlags, reinterpret_cast<void*>(&FreeBytes),   nullptr, 0,                                                         {}, 0, nullptr},
    {nullptr, "Blocksize",             "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, block_size),               {}, 0, nullptr},
    {nullptr, "Totalblocks",           "Int64",       kPropertyFlags, reinterpret_cast<void*>(&TotalBlocks), nullptr, 0,                                                         {}, 0, nullptr},
    {nullptr, "Freeblocks",            "Int64",       kPropertyFlags, reinterpret_cast<void*>(&FreeBlocks),  nullptr, 0,                                                         {}, 0, nullptr},
    {nullptr, "NextAllocation",        "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, next_allocation),          {}, 0, nullptr},
    {nullptr, "ResourceForkClumpSize", "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, resource_fork_clump_size), {}, 0, nullptr},
    {nullptr, "DataForkClumpSize",     "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, data_fork_clump_size),     {}, 0, nullptr},
    {nullptr, "NextCatalogID",         "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, next_catalog_id),          {}, 0, nullptr},
    {nullptr, "DefaultVolume",         "Boolean",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, default_volume),           {}, 0, nullptr},
    {nullptr, "FileSystemID",          "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, file_system_id),           {}, 0, nullptr},
    {nullptr, "FilesOpen",             "Boolean",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, files_open),               {}, 0, nullptr},
    {nullptr, "Signature",             "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, signature),                {}, 0, nullptr},
    {nullptr, "HardwareLocked",        "Boolean",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, hardware_locked),          {}, 0, nullptr},
    {nullptr, "DriveNumber",           "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, drive_number),             {}, 0, nullptr},
    {nullptr, "SoftwareLocked",        "Boolean",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, software_locked),          {}, 0, nullptr},
    {nullptr, "DriverRefNum",          "Integer",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, driver_ref_num),           {}, 0, nullptr},
    {nullptr, "Root",                  "FolderItem",  kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, root),                     {}, 0, nullptr},
    {nullptr, "RootFSRef",             "MemoryBlock", kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, root_fs_ref),              {}, 0, nullptr},
    {nullptr, "Name",                  "String",      kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, name),                     {}, 0, nullptr},
    {nullptr, "LimitedInformation",    "Boolean",     kPropertyFlags, QEL_STANDARD_ACCESSOR,                 nullptr, offsetof(VolumeInformationData, limited_information),      {}, 0, nullptr},
};

// Declaring the constructor private (0x80 | 0x4 = 0x84) keeps code outside the class from creating
// an instance with New. It has no work to do, so the shared empty member stands behind it.
MethodDefinition methods[] = {
    {reinterpret_cast<void*>(&EmptyMember), nullptr, "Constructor", kScopePrivate | kConsoleSafe, {}},
};
// clang-format on

}  // namespace

// clang-format off
ClassDefinition VolumeInformationClass = {
    15,                                                  // version
    "VolumeInformationKVX",                              // name
    nullptr,                                             // super-class
    sizeof(VolumeInformationData),                       // data size
    0,                                                   // data offset, written by the host
    nullptr,                                             // constructor
    reinterpret_cast<void*>(&DestroyVolumeInformation),  // destructor
    ListOf(properties),                                  // properties
    ListOf(methods),                                     // methods
    {},                                                  // events
    {},                                                  // host lists
    kConsoleSafe,                                        // class flags
};
// clang-format on

}  // namespace qel
