#ifndef QEL_REGISTRATION_CLASS_REGISTRATION_H_
#define QEL_REGISTRATION_CLASS_REGISTRATION_H_

#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// Asks for kConsoleSafe on the hosts that know it; the host never sees this bit itself.
constexpr MemberFlags kConsoleSafeWhereKnown = 0x40000;

// Rewrites one flag word in place for the version of the host that loaded us.
// Idempotent: a second pass changes nothing.
void AdaptMemberFlags(MemberFlags& flags) noexcept;

// Adapts the flags of each of `count` records; a null list is skipped.
template <typename Record>
void AdaptEachMemberFlags(Record* records, HostWord count) noexcept {
  if (records == nullptr) return;
  for (HostWord i = 0; i < count; ++i) AdaptMemberFlags(records[i].flags);
}

// Adapts the class flags and those of every method, shared method, property
// and shared property; events and other lists are left alone.
void AdaptClassFlags(ClassDefinition& record) noexcept;

// Adapts the record in place, rounds its data size up to a multiple of 16,
// stamps PluginApiVersion and hands it to the host.
void RegisterClassDefinition(ClassDefinition* record) noexcept;

}  // namespace qel

#endif  // QEL_REGISTRATION_CLASS_REGISTRATION_H_
