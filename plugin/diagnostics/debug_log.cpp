#include "diagnostics/debug_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/platform.h"

namespace qel {
namespace {

constexpr size_t kMessageBufferBytes = 4096;

constexpr const char* kMessagePrefix = "KVX Debug: ";

// Any thread may switch it; it orders nothing else, so relaxed loads and stores serve.
std::atomic<uint8_t> g_debugging{0};
static_assert(std::atomic<uint8_t>::is_always_lock_free);

const AttributeEntry kHiddenAttribute[] = {{"Hidden", ""}};

// The buffer lives in this frame: a write allocates nothing, and threads share no buffer.
void WriteDebugMessage(const char* format, ...) noexcept {
  char message[kMessageBufferBytes];
  std::memset(message, 0, sizeof message);
  va_list values;
  va_start(values, format);
  std::vsnprintf(message, sizeof message, format, values);
  va_end(values);
  WriteDebugString(message);
}

}  // namespace

void LogMessage(const char* text) noexcept { WriteDebugMessage("%s%s", kMessagePrefix, text); }

void LogMessageText(const char* text, const char* detail) noexcept {
  WriteDebugMessage("%s%s %s", kMessagePrefix, text, detail);
}

void LogMessageNumber(const char* text, uint32_t number) noexcept {
  WriteDebugMessage("%s%s %u", kMessagePrefix, text, static_cast<unsigned int>(number));
}

void LogMessageCount(const char* text, uint64_t count) noexcept {
  WriteDebugMessage("%s%s %llu", kMessagePrefix, text, static_cast<unsigned long long>(count));
}

void SetDebugging(uint8_t on) noexcept {
  g_debugging.store(on != 0 ? 1 : 0, std::memory_order_relaxed);
}

bool IsDebugging() noexcept { return g_debugging.load(std::memory_order_relaxed) != 0; }

// clang-format off
PropertyDefinition DebuggingProperty = {
    nullptr,                                             // group
    "Debugging",                                         // name
    "Boolean",                                           // type
    kScopePublic | kConsoleSafe | kPropertyRuntimeOnly,  // flags: unchanged by every adaptation
    reinterpret_cast<void*>(&IsDebugging),               // getter
    reinterpret_cast<void*>(&SetDebugging),              // setter
    0,                                                   // parameter
    {},                                                  // host words
    std::size(kHiddenAttribute),                         // attribute count
    kHiddenAttribute,                                    // attributes
};
// clang-format on

}  // namespace qel
