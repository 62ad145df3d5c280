#ifndef QEL_API_EMPTY_MEMBER_H_
#define QEL_API_EMPTY_MEMBER_H_

#include "abi/handles.h"

namespace qel {

// Takes the instance and does nothing: constructors, destructors and
// declared members that have no work on this platform.
void EmptyMember(HostObject instance) noexcept;

}  // namespace qel

#endif  // QEL_API_EMPTY_MEMBER_H_
