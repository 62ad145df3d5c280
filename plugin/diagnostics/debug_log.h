#ifndef QEL_DIAGNOSTICS_DEBUG_LOG_H_
#define QEL_DIAGNOSTICS_DEBUG_LOG_H_

// The one diagnostic channel: each call writes exactly one debugger string,
// "KVX Debug: " and the message, cut after 4095 characters. None of these
// tests the switch; callers that log only while debugging test IsDebugging.

#include <cstdint>

#include "abi/definitions.h"

namespace qel {

void LogMessage(const char* text) noexcept;
void LogMessageText(const char* text, const char* detail) noexcept;
void LogMessageNumber(const char* text, uint32_t number) noexcept;
void LogMessageCount(const char* text, uint64_t count) noexcept;

// Accessors of the hidden module property `Debugging`; the host calls them
// with no instance. Any nonzero byte switches debugging on.
void SetDebugging(uint8_t on) noexcept;
bool IsDebugging() noexcept;

// Shared by every generated module, so one switch serves them all.
extern PropertyDefinition DebuggingProperty;

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_DEBUG_LOG_H_
