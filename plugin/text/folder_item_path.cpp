#include "text/folder_item_path.h"

#include <cstring>

#include "diagnostics/debug_log.h"
#include "platform/zeroed_block.h"
#include "services/host_services.h"
#include "services/scoped_host_string.h"
#include "text/rb_text.h"

namespace qel {

FolderItemPath::FolderItemPath(HostObject folder_item) noexcept : folder_item_(folder_item) {
  if (folder_item_ != nullptr && REALLockObject(folder_item_)) item_lock_.Reset(folder_item_);
}

const uint16_t* FolderItemPath::UnixFilePathUTF16() noexcept {
  if (utf16_path_) return static_cast<const uint16_t*>(utf16_path_.get());
  if (folder_item_ == nullptr) {
    // A nil item: no path to give, and a debug line of its own.
    if (IsDebugging()) LogMessage("UnixFilePathUTF16 path...");
    return nullptr;
  }
  if (IsDebugging()) LogMessage("UnixFilePathUTF16 file...");
  utf16_path_.Reset(FolderItemToUTF16Path(folder_item_));
  return static_cast<const uint16_t*>(utf16_path_.get());
}

void* FolderItemToUTF16Path(HostObject folder_item) noexcept {
  if (folder_item == nullptr) return nullptr;
  ScopedHostString path(REALpathFromFolderItem(folder_item));
  return PathStringToUTF16Copy(path.get());
}

namespace {

// What a copy of UTF-8 that cannot be decoded to its end holds.
enum class CutShort {
  kTextBefore,  // the text before the first bad sequence
  kNoCopy,      // nothing: null
};

// The view's UTF-16 in a new block.
void* Utf16Copy(HostString s, CutShort cut_short) noexcept {
  if (s == nullptr) return nullptr;
  rbText view(s);
  const uint16_t* units = view.DataUTF16();
  const int64_t n = view.LengthUTF16();
  if (cut_short == CutShort::kNoCopy && view.StoppedShortUTF16()) return nullptr;
  // Four zero units close the copy: the block's last 8 bytes, left zero.
  ZeroedBlock copy(n * 2 + 8);
  if (copy) std::memcpy(copy.get(), units, static_cast<size_t>(n) * 2);
  return copy.Release();
}

}  // namespace

void* HostStringToUTF16Copy(HostString s) noexcept { return Utf16Copy(s, CutShort::kTextBefore); }

void* PathStringToUTF16Copy(HostString path) noexcept { return Utf16Copy(path, CutShort::kNoCopy); }

}  // namespace qel
