// The library's one export and the start sequence it runs.

#include <cstdint>
#include <iterator>

#include "api/finder_selection.h"
#include "api/folder_item_extension.h"
#include "api/global_methods.h"
#include "api/volume_information.h"
#include "api/wake_notifier.h"
#include "entry/plugin_state.h"
#include "registration/class_registration.h"
#include "registration/extensions.h"
#include "registration/modules.h"

#if defined(_WIN32)
#define QEL_EXPORT __declspec(dllexport)
#else
#define QEL_EXPORT __attribute__((visibility("default")))
#endif

namespace qel {
namespace {

constexpr const char* kShortName = "Qel";

void PluginEntry() noexcept {
  StorePluginIdentity(kShortName);
  RegisterClassDefinition(&WakeNotifierClass);
  RegisterClassDefinition(&FinderSelectionClass);
  RegisterClassDefinition(&VolumeInformationClass);
  RegisterClassExtension(&FolderItemExtension);
  RegisterGlobalMethods(GlobalMethodTable, std::size(GlobalMethodTable));
}

}  // namespace
}  // namespace qel

extern "C" QEL_EXPORT void REALPluginMain(qel::Resolver resolver) noexcept {
  using namespace qel;
  StoreHostResolver(resolver);
  if (resolver != nullptr) {
    using GetVersion = double (*)();
    if (auto get_version = reinterpret_cast<GetVersion>(resolver("REALGetRBVersion"))) {
      StoreHostVersion(get_version());
    }
  }
  StorePluginApiVersion(ApiVersionForHost(HostVersion()));
  if (resolver == nullptr) return;

  // A host too old to take our interface version still gets the registrations.
  using RegisterVersion = void (*)(uint32_t);
  if (auto register_version =
          reinterpret_cast<RegisterVersion>(resolver("RegisterPluginVersion"))) {
    register_version(PluginApiVersion());
  }
  PluginEntry();
}
