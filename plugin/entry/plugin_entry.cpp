#include "entry/plugin_entry.h"

#include <cstdint>
#include <iterator>

#include "api/finder_selection.h"
#include "api/folder_item_extension.h"
#include "api/global_methods.h"
#include "api/volume_information.h"
#include "api/wake_notifier.h"
#include "registration/class_registration.h"
#include "registration/extensions.h"
#include "registration/modules.h"
#include "services/plugin_state.h"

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

void StartPlugin(Resolver resolver) noexcept {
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

}  // namespace qel
