#include "registration/class_registration.h"

#include <cstdint>

#include "services/host_services.h"
#include "services/plugin_state.h"

namespace qel {

void AdaptMemberFlags(MemberFlags& flags) noexcept {
  const double host_version = HostVersion();
  // Hosts before 2020.02 know only the older spelling of this combination.
  if (host_version < 2020.02 && (flags & 0x708) == 0x308) {
    flags = (flags & ~MemberFlags{0x308}) | 0x4;
  }
  if ((flags & 0x40000) != 0) {
    flags &= ~MemberFlags{0x40000};
    if (host_version >= 2010.029) flags |= 0x4;
  }
}

void AdaptClassFlags(ClassDefinition& record) noexcept {
  AdaptMemberFlags(record.flags);
  AdaptEachMemberFlags(record.methods, record.method_count);
  AdaptEachMemberFlags(record.shared_methods, record.shared_method_count);
  AdaptEachMemberFlags(record.properties, record.property_count);
  AdaptEachMemberFlags(record.shared_properties, record.shared_property_count);
}

void RegisterClassDefinition(ClassDefinition* record) noexcept {
  AdaptClassFlags(*record);
  record->data_size = (record->data_size + 15) & ~uint64_t{15};
  record->version = PluginApiVersion();
  PluginRegisterClass(record);
}

}  // namespace qel
