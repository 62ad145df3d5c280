#ifndef QEL_ABI_MEMBER_FLAGS_H_
#define QEL_ABI_MEMBER_FLAGS_H_

// The flag word of classes, modules and their members, and the bits of it the plug-in sets or
// tests, named for what each means to the host.

#include <cstdint>

namespace qel {

using MemberFlags = uint32_t;

constexpr MemberFlags kPropertyRuntimeOnly = 0x2;  // not offered for editing at design time
constexpr MemberFlags kConsoleSafe = 0x4;          // usable in console applications as well
constexpr MemberFlags kTargetsGiven = 0x8;         // the target bits below say where it is usable

// At most one scope: global (no module name needed), public, protected or private.
constexpr MemberFlags kScopeMask = 0xF0;
constexpr MemberFlags kScopeGlobal = 0x10;
constexpr MemberFlags kScopePublic = 0x20;
constexpr MemberFlags kScopeProtected = 0x40;
constexpr MemberFlags kScopePrivate = 0x80;

// Targets, known to hosts from kFirstHostWithTargets on.
constexpr MemberFlags kTargetDesktop = 0x100;
constexpr MemberFlags kTargetConsole = 0x200;
constexpr MemberFlags kTargetWeb = 0x400;
constexpr MemberFlags kDesktopAndConsoleTargets = kTargetsGiven | kTargetDesktop | kTargetConsole;

}  // namespace qel

#endif  // QEL_ABI_MEMBER_FLAGS_H_
