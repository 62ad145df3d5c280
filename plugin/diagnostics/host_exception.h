#ifndef QEL_DIAGNOSTICS_HOST_EXCEPTION_H_
#define QEL_DIAGNOSTICS_HOST_EXCEPTION_H_

// Failures the user's program must see leave as host exceptions. Raising
// returns normally: the caller then releases what it holds and returns its
// neutral result.

#include <cstdint>
#include <exception>

#include "abi/data_model.h"
#include "abi/handles.h"

namespace qel {

// The "ErrorNumber" of everything raised here.
constexpr HostInteger kNoErrorNumber = 0;

// `message` stays the caller's. Falls back to "RuntimeException" when the class
// cannot be made; raises nothing when that cannot be made either.
void RaiseHostExceptionWithString(const char* class_name, HostString message,
                                  HostInteger error_number) noexcept;
// `text` is UTF-8; null or empty gives an empty "Message".
void RaiseHostException(const char* class_name, const char* text) noexcept;
void RaiseOutOfBounds(const char* text) noexcept;
// While a failure is being raised: a message that cannot be built is left out, and nothing more
// is raised, on whichever thread.
void RaiseFailure(const char* class_name, const char* text) noexcept;
// Raises, as RaiseFailure, the host exception that matches the standard exception's dynamic
// type, its message the row's head, ": " and the whole description; cut after 1023 bytes only
// where no memory can be had for it.
void TranslateStdException(const std::exception& e) noexcept;

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_HOST_EXCEPTION_H_
