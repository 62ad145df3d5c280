#ifndef QEL_API_VOLUME_INFORMATION_H_
#define QEL_API_VOLUME_INFORMATION_H_

#include <cstddef>
#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside a VolumeInformationKVX instance. Each Int64 takes 8 bytes; every other
// field takes a slot of the host's word: an Integer, a handle, or a Boolean.
// The three handles each hold one reference, given back by the destructor.
struct VolumeInformationData {
  int64_t total_bytes;                   // Totalbytes
  int64_t free_bytes;                    // Freebytes
  int64_t total_blocks;                  // Totalblocks
  int64_t free_blocks;                   // Freeblocks
  HostInteger file_count;                // FileCount
  HostInteger folder_count;              // FolderCount
  HostInteger block_size;                // Blocksize
  HostInteger next_allocation;           // NextAllocation
  HostInteger resource_fork_clump_size;  // ResourceForkClumpSize
  HostInteger data_fork_clump_size;      // DataForkClumpSize
  HostInteger next_catalog_id;           // NextCatalogID
  BooleanSlot files_open;                // FilesOpen
  HostInteger file_system_id;            // FileSystemID
  BooleanSlot default_volume;            // DefaultVolume
  HostInteger signature;                 // Signature
  BooleanSlot hardware_locked;           // HardwareLocked
  HostInteger drive_number;              // DriveNumber
  BooleanSlot software_locked;           // SoftwareLocked
  HostInteger driver_ref_num;            // DriverRefNum
  HostObject root;                       // Root, a FolderItem
  HostString name;                       // Name
  BooleanSlot limited_information;       // LimitedInformation
  HostObject root_fs_ref;                // RootFSRef, a MemoryBlock
  HostWord unused_tail;
};
// The four Int64s lead, at multiples of 8, so both 32-bit models agree.
static_assert(sizeof(VolumeInformationData) == ByWord(192, 112));
static_assert(offsetof(VolumeInformationData, total_bytes) == 0);
static_assert(offsetof(VolumeInformationData, free_bytes) == 8);
static_assert(offsetof(VolumeInformationData, total_blocks) == 16);
static_assert(offsetof(VolumeInformationData, free_blocks) == 24);
static_assert(offsetof(VolumeInformationData, file_count) == 32);
static_assert(offsetof(VolumeInformationData, folder_count) == ByWord(40, 36));
static_assert(offsetof(VolumeInformationData, block_size) == ByWord(48, 40));
static_assert(offsetof(VolumeInformationData, next_allocation) == ByWord(56, 44));
static_assert(offsetof(VolumeInformationData, resource_fork_clump_size) == ByWord(64, 48));
static_assert(offsetof(VolumeInformationData, data_fork_clump_size) == ByWord(72, 52));
static_assert(offsetof(VolumeInformationData, next_catalog_id) == ByWord(80, 56));
static_assert(offsetof(VolumeInformationData, files_open) == ByWord(88, 60));
static_assert(offsetof(VolumeInformationData, file_system_id) == ByWord(96, 64));
static_assert(offsetof(VolumeInformationData, default_volume) == ByWord(104, 68));
static_assert(offsetof(VolumeInformationData, signature) == ByWord(112, 72));
static_assert(offsetof(VolumeInformationData, hardware_locked) == ByWord(120, 76));
static_assert(offsetof(VolumeInformationData, drive_number) == ByWord(128, 80));
static_assert(offsetof(VolumeInformationData, software_locked) == ByWord(136, 84));
static_assert(offsetof(VolumeInformationData, driver_ref_num) == ByWord(144, 88));
static_assert(offsetof(VolumeInformationData, root) == ByWord(152, 92));
static_assert(offsetof(VolumeInformationData, name) == ByWord(160, 96));
static_assert(offsetof(VolumeInformationData, limited_information) == ByWord(168, 100));
static_assert(offsetof(VolumeInformationData, root_fs_ref) == ByWord(176, 104));

extern ClassDefinition VolumeInformationClass;

}  // namespace qel

#endif  // QEL_API_VOLUME_INFORMATION_H_
