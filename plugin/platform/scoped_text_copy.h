#ifndef QEL_PLATFORM_SCOPED_TEXT_COPY_H_
#define QEL_PLATFORM_SCOPED_TEXT_COPY_H_

#include "platform/platform.h"
#include "platform/scoped_generic.h"

namespace qel {

struct TextCopyTraits {
  static char* InvalidValue() noexcept { return nullptr; }
  static void Free(char* text) noexcept { FreeText(text); }
};

// A copy from DuplicateText, held for the span of a scope unless handed on.
using ScopedTextCopy = ScopedGeneric<char*, TextCopyTraits>;

}  // namespace qel

#endif  // QEL_PLATFORM_SCOPED_TEXT_COPY_H_
