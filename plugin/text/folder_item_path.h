#ifndef QEL_TEXT_FOLDER_ITEM_PATH_H_
#define QEL_TEXT_FOLDER_ITEM_PATH_H_

#include <cstdint>

#include "abi/handles.h"
#include "platform/zeroed_block.h"
#include "services/scoped_host_object.h"

namespace qel {

// Keeps a folder item locked for its own lifetime, where the host can lock it, and gives
// its path as zero-terminated UTF-16, made on first request and owned by the holder.
class FolderItemPath {
 public:
  explicit FolderItemPath(HostObject folder_item) noexcept;
  FolderItemPath(const FolderItemPath&) = delete;
  FolderItemPath& operator=(const FolderItemPath&) = delete;

  // The item's path as the host gives it, whatever the name says: a Windows path in the DLL.
  // Null for a nil item, and when no path can be had; a later call then tries again.
  const uint16_t* UnixFilePathUTF16() noexcept;

 private:
  HostObject folder_item_;
  ScopedZeroed<void> utf16_path_;
  ScopedHostObject item_lock_;  // the item, while locked; declared last, so unlocked first
};

// A new zeroed block holding the item's path as UTF-16 and four zero units,
// or null; the caller releases it with FreeZeroed.
[[nodiscard]] void* FolderItemToUTF16Path(HostObject folder_item) noexcept;
// The same for the text of any host string; UTF-8 that cannot be decoded to
// its end gives the text before the first bad sequence.
[[nodiscard]] void* HostStringToUTF16Copy(HostString s) noexcept;
// The same for a path held as a host string, but null where its UTF-8 cannot
// be decoded to its end: the text before the bad sequence names another file.
[[nodiscard]] void* PathStringToUTF16Copy(HostString path) noexcept;

}  // namespace qel

#endif  // QEL_TEXT_FOLDER_ITEM_PATH_H_
