#ifndef QEL_PLATFORM_SCOPED_TEXT_COPY_H_
#define QEL_PLATFORM_SCOPED_TEXT_COPY_H_

#include "platform/platform.h"
#include "platform/scoped_generic.h"

namespace qel {

// A copy from DuplicateText, held for the span of a scope unless handed on.
using ScopedTextCopy = ScopedGeneric<char*, HandleTraits<char*, FreeText>>;

}  // namespace qel

#endif  // QEL_PLATFORM_SCOPED_TEXT_COPY_H_
