// The library's one export.

#include <type_traits>

#include "abi/handles.h"
#include "entry/plugin_entry.h"

#if defined(_WIN32)
#define QEL_EXPORT __declspec(dllexport)
#else
#define QEL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" QEL_EXPORT void REALPluginMain(qel::Resolver resolver) noexcept {
  qel::StartPlugin(resolver);
}
static_assert(std::is_convertible_v<decltype(&REALPluginMain), qel::PluginMain>);
