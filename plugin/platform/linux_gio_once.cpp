#include "platform/linux_gio.h"

namespace qel {

// The first caller loads; one arriving meanwhile waits for it, as for every local static.
const GioCalls* LoadedGio() noexcept {
  static GioCalls calls;
  static const bool loaded = LoadGio(kGioLibrary, &calls);
  return loaded ? &calls : nullptr;
}

}  // namespace qel
