#include "diagnostics/host_exception.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "platform/zeroed_block.h"
#include "services/host_services.h"
#include "services/scoped_host_object.h"
#include "services/scoped_host_string.h"
#include "text/host_string_build.h"

namespace qel {
namespace {

// Where no memory can be had for the message, it is composed in this many bytes, cut if longer.
constexpr size_t kFallbackMessageBytes = 1024;

struct Translation {
  const char* head;
  const char* class_name;
};

// First matching row by dynamic type, in the order the standard hierarchy needs.
Translation TranslationFor(const std::exception& e) noexcept {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
    return {"Failed to allocate memory", "OutOfMemoryException"};
  }
  if (dynamic_cast<const std::range_error*>(&e) != nullptr ||
      dynamic_cast<const std::out_of_range*>(&e) != nullptr) {
    return {"C++ reports range error", "OutOfBoundsException"};
  }
  if (dynamic_cast<const std::overflow_error*>(&e) != nullptr) {
    return {"C++ reports overflow error", "OutOfBoundsException"};
  }
  if (dynamic_cast<const std::underflow_error*>(&e) != nullptr) {
    return {"C++ reports underflow error", "OutOfBoundsException"};
  }
  if (dynamic_cast<const std::bad_cast*>(&e) != nullptr) {
    return {"C++ Illegal Cast Exception", "IllegalCastException"};
  }
  return {"C++ Exception", "RuntimeException"};
}

// A new instance of the class, or of RuntimeException where the class cannot be made.
HostObject NewException(const char* class_name) noexcept {
  HostObject exception = PluginNewInstance(class_name);
  return exception != nullptr ? exception : PluginNewInstance("RuntimeException");
}

}  // namespace

void RaiseHostExceptionWithString(const char* class_name, HostString message,
                                  HostInteger error_number) noexcept {
  ScopedHostObject exception(NewException(class_name));
  if (!exception) return;
  REALSetPropValueString(exception.get(), "Message", message);
  REALSetPropValueInteger(exception.get(), "ErrorNumber", error_number);
  RuntimeRaiseException(exception.get());
}

void RaiseHostException(const char* class_name, const char* text) noexcept {
  ScopedHostString message(CString2RB(text, kREALTextEncodingUTF8));
  RaiseHostExceptionWithString(class_name, message.get(), kNoErrorNumber);
}

void RaiseOutOfBounds(const char* text) noexcept {
  RaiseHostException("OutOfBoundsException", text);
}

void RaiseFailure(const char* class_name, const char* text) noexcept {
  ScopedHostString message(ExceptionMessageString(text));
  RaiseHostExceptionWithString(class_name, message.get(), kNoErrorNumber);
}

void TranslateStdException(const std::exception& e) noexcept {
  const char* description = e.what();
  const Translation row = TranslationFor(e);
  const bool described = description != nullptr && description[0] != '\0';
  // The head, then ": " and the whole description, or "." where there is none; and the terminator.
  const size_t bytes = std::strlen(row.head) + (described ? 2 + std::strlen(description) : 1) + 1;
  ZeroedBlock composed(static_cast<int64_t>(bytes));
  // A failure that began as a shortage of memory may find none: the frame's buffer then serves.
  char fallback[kFallbackMessageBytes];
  char* message = composed ? static_cast<char*>(composed.get()) : fallback;
  const size_t room = composed ? bytes : sizeof fallback;
  if (described) {
    std::snprintf(message, room, "%s: %s", row.head, description);
  } else {
    std::snprintf(message, room, "%s.", row.head);
  }
  RaiseFailure(row.class_name, message);
}

}  // namespace qel
