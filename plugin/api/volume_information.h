#ifndef QEL_API_VOLUME_INFORMATION_H_
#define QEL_API_VOLUME_INFORMATION_H_

#include <cstddef>
#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside a VolumeInformationKVX instance. Every field takes
// an 8-byte slot; a Boolean is the first byte of its slot. The three handles
// each hold one reference, given back by the destructor.
struct VolumeInformationData {
  int64_t total_bytes;               // Totalbytes
  int64_t free_bytes;                // Freebytes
  int64_t total_blocks;              // Totalblocks
  int64_t free_blocks;               // Freeblocks
  int64_t file_count;                // FileCount
  int64_t folder_count;              // FolderCount
  int64_t block_size;                // Blocksize
  int64_t next_allocation;           // NextAllocation
  int64_t resource_fork_clump_size;  // ResourceForkClumpSize
  int64_t data_fork_clump_size;      // DataForkClumpSize
  int64_t next_catalog_id;           // NextCatalogID
  uint8_t files_open;                // FilesOpen
  uint8_t slot88[7];
  int64_t file_system_id;  // FileSystemID
  uint8_t default_volume;  // DefaultVolume
  uint8_t slot104[7];
  int64_t signature;        // Signature
  uint8_t hardware_locked;  // HardwareLocked
  uint8_t slot120[7];
  int64_t drive_number;     // DriveNumber
  uint8_t software_locked;  // SoftwareLocked
  uint8_t slot136[7];
  int64_t driver_ref_num;       // DriverRefNum
  HostObject root;              // Root, a FolderItem
  HostString name;              // Name
  uint8_t limited_information;  // LimitedInformation
  uint8_t slot168[7];
  HostObject root_fs_ref;  // RootFSRef, a MemoryBlock
  uint8_t unused_tail[8];
};
static_assert(sizeof(VolumeInformationData) == 192);
static_assert(offsetof(VolumeInformationData, total_bytes) == 0);
static_assert(offsetof(VolumeInformationData, free_bytes) == 8);
static_assert(offsetof(VolumeInformationData, total_blocks) == 16);
static_assert(offsetof(VolumeInformationData, free_blocks) == 24);
static_assert(offsetof(VolumeInformationData, file_count) == 32);
static_assert(offsetof(VolumeInformationData, folder_count) == 40);
static_assert(offsetof(VolumeInformationData, block_size) == 48);
static_assert(offsetof(VolumeInformationData, next_allocation) == 56);
static_assert(offsetof(VolumeInformationData, resource_fork_clump_size) == 64);
static_assert(offsetof(VolumeInformationData, data_fork_clump_size) == 72);
static_assert(offsetof(VolumeInformationData, next_catalog_id) == 80);
static_assert(offsetof(VolumeInformationData, files_open) == 88);
static_assert(offsetof(VolumeInformationData, file_system_id) == 96);
static_assert(offsetof(VolumeInformationData, default_volume) == 104);
static_assert(offsetof(VolumeInformationData, signature) == 112);
static_assert(offsetof(VolumeInformationData, hardware_locked) == 120);
static_assert(offsetof(VolumeInformationData, drive_number) == 128);
static_assert(offsetof(VolumeInformationData, software_locked) == 136);
static_assert(offsetof(VolumeInformationData, driver_ref_num) == 144);
static_assert(offsetof(VolumeInformationData, root) == 152);
static_assert(offsetof(VolumeInformationData, name) == 160);
static_assert(offsetof(VolumeInformationData, limited_information) == 168);
static_assert(offsetof(VolumeInformationData, root_fs_ref) == 176);

extern ClassDefinition VolumeInformationClass;

}  // namespace qel

#endif  // QEL_API_VOLUME_INFORMATION_H_
