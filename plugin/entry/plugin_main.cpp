// The library's one export.

#include <type_traits>

#include "abi/handles.h"
#include "entry/plugin_entry.h"

#if defined(_WIN32)
#define QEL_EXPORT __declspec(dllexport)
#else
#define QEL_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The project's version as `strings libQel.so | grep QEL_VERSION` shows it and qelhost check
// reads it (the DLL has its version resource too); data alone, so loading runs no code for it.
[[gnu::used]] constexpr char kVersionTag[] = "QEL_VERSION=" QEL_VERSION;

}  // namespace

extern "C" QEL_EXPORT void REALPluginMain(qel::Resolver resolver) noexcept {
  qel::StartPlugin(resolver);
}
static_assert(std::is_convertible_v<decltype(&REALPluginMain), qel::PluginMain>);
