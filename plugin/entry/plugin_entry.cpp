/*
 * Runs the start sequence: keeps the resolver, then the host's version, then the interface version
 * derived from it, and registers the classes, the class extension and the global methods last.
 */
#include "entry/plugin_entry.h"

#include <optional>

#include "api/finder_selection.h"
#include "api/folder_item_extension.h"
#include "api/global_methods.h"
#include "api/volume_information.h"
#include "api/wake_notifier.h"
#include "registration/class_registration.h"
#include "registration/extensions.h"
#include "registration/modules.h"
#include "services/host_services.h"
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
  RegisterGlobalMethods(GlobalMethodTable.items, GlobalMethodTable.count);
}

}  // namespace

void StartPlugin(Resolver resolver) noexcept {
  StoreHostResolver(resolver);
  // Where the host gives no version nothing is stored, and HostVersion() on the next line answers
  // what it already held.
  if (std::optional<double> version = REALGetRBVersion()) StoreHostVersion(*version);
  StorePluginApiVersion(ApiVersionForHost(HostVersion()));
  // With a null resolver the state above is still set, but nothing is registered.
  if (resolver == nullptr) return;

  // A host too old to take our interface version still gets the registrations.
  RegisterPluginVersion(PluginApiVersion());
  PluginEntry();
}

}  // namespace qel
