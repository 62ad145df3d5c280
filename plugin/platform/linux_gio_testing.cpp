/*
 * Answers with GIO, or with the library a test has named.
 */
#include "platform/linux_gio.h"

namespace qel {
namespace {

const char* gio_replacement = nullptr;

}  // namespace

const GioCalls* LoadedGio() noexcept {
  if (gio_replacement != nullptr) {
    static GioCalls replaced;
    // Every call refills the one table, so pointers returned earlier see the new functions.
    return LoadGio(gio_replacement, &replaced) ? &replaced : nullptr;
  }
  static GioCalls calls;
  static const bool loaded = LoadGio(kGioLibrary, &calls);
  return loaded ? &calls : nullptr;
}

// Keeps the pointer, not a copy: the text must outlive its use.
void UseGioForTesting(const char* library) noexcept { gio_replacement = library; }

}  // namespace qel
