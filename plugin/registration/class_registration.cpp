#include "registration/class_registration.h"

#include <cstdint>

#include "abi/host_versions.h"
#include "services/host_services.h"
#include "services/plugin_state.h"

namespace qel {
namespace {

// The targets the rewriting looks at: a word that adds the web target is left as it is.
constexpr MemberFlags kTestedTargets = kDesktopAndConsoleTargets | kTargetWeb;

}  // namespace

void AdaptMemberFlags(MemberFlags& flags) noexcept {
  const double host_version = HostVersion();
  // Hosts without targets know desktop and console only by the older spelling, console-safe.
  if (host_version < kFirstHostWithTargets &&
      (flags & kTestedTargets) == kDesktopAndConsoleTargets) {
    flags = (flags & ~kDesktopAndConsoleTargets) | kConsoleSafe;
  }
  if ((flags & kConsoleSafeWhereKnown) != 0) {
    flags &= ~kConsoleSafeWhereKnown;
    if (host_version >= kFirstHostWithConsoleSafe) flags |= kConsoleSafe;
  }
}

void AdaptClassFlags(ClassDefinition& record) noexcept {
  AdaptMemberFlags(record.flags);
  AdaptEachMemberFlags(record.methods.items, record.methods.count);
  AdaptEachMemberFlags(record.shared_methods.items, record.shared_methods.count);
  AdaptEachMemberFlags(record.properties.items, record.properties.count);
  AdaptEachMemberFlags(record.shared_properties.items, record.shared_properties.count);
}

void RegisterClassDefinition(ClassDefinition* record) noexcept {
  AdaptClassFlags(*record);
  record->data_size = (record->data_size + 15) & ~HostWord{15};
  record->version = PluginApiVersion();
  PluginRegisterClass(record);
}

}  // namespace qel
