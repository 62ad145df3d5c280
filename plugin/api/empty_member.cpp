#include "api/empty_member.h"

namespace qel {

void EmptyMember(HostObject) noexcept {}

}  // namespace qel
