#include "platform/linux_gio.h"

namespace qel {

const GioCalls* LoadedGio() noexcept {
  static GioCalls calls;
  static const bool loaded = LoadGio(kGioLibrary, &calls);
  return loaded ? &calls : nullptr;
}

}  // namespace qel
