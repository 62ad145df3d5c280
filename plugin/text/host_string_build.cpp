/*
 * Turns raw bytes into host strings, choosing the host calls by encoding and by HostVersion().
 * CString2RB and UTF16ZToHostString measure their text and go through REALBuildUnicodeString,
 * which wraps BuildGuarded in the exception handlers; ExceptionMessageString wraps it in a silent
 * one. BuildGuarded checks the size and sends UTF-16 and UTF-32 through a conversion to UTF-8,
 * other encodings to Build. HostVersion() must be stored before the first call, as 0.0 selects the
 * path for old hosts.
 */
#include "text/host_string_build.h"

#include <cstring>
#include <exception>

#include "abi/host_versions.h"
#include "diagnostics/debug_log.h"
#include "diagnostics/host_exception.h"
#include "platform/zeroed_block.h"
#include "services/host_services.h"
#include "services/plugin_state.h"
#include "services/scoped_host_string.h"
#include "text/utf_transcode.h"

namespace qel {
namespace {

constexpr int64_t kMaxBuildBytes = 0x7FFFFFFF;
// Below this many code values UTF-32 is staged on the stack: two units each and the terminator.
constexpr uint64_t kStackStagedValues = 200;

bool IsPureAscii(const uint8_t* bytes, uint32_t length) noexcept {
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] > 0x7F) return false;
  }
  return true;
}

// Older hosts build first and tag afterwards; Release then hands the one reference to the caller
// instead of dropping it at scope end.
HostString Build(const void* data, uint32_t length, TextEncoding encoding) {
  if (HostVersion() >= kFirstHostBuildingWithEncoding) {
    return REALBuildStringWithEncoding(data, length, encoding);
  }
  ScopedHostString s(REALBuildString(data, length));
  if (s.get() != nullptr) REALSetStringEncoding(s.get(), encoding);
  return s.Release();
}

// The host's string in `encoding`, converted by the host to UTF-8.
HostString BuildAndConvertToUtf8(const void* data, uint32_t length, TextEncoding encoding) {
  // Calls the newer host function without a test of its own, so each caller checks HostVersion()
  // first.
  ScopedHostString built(REALBuildStringWithEncoding(data, length, encoding));
  return REALConvertString(built.get(), kREALTextEncodingUTF8);
}

HostString BuildFromUtf32(const void* data, uint32_t length) {
  if (HostVersion() >= kFirstHostTakingUtf32) {
    return BuildAndConvertToUtf8(data, length, kREALTextEncodingUTF32);
  }
  const uint64_t count = length / 4;  // trailing bytes of a partial value are ignored
  const auto* values = static_cast<const uint32_t*>(data);
  if (count < kStackStagedValues) {
    // At most 199 values get here: 398 units if each needs a surrogate pair, plus the terminator,
    // fill the 399 slots exactly.
    uint16_t staging[2 * kStackStagedValues - 1];
    const uint64_t units = Utf32ToUtf16(values, count, staging);
    return REALBuildUnicodeStringUTF16(staging, static_cast<uint32_t>(units * 2));
  }
  // Four bytes a value and two for the terminator: 200 values take 802 bytes.
  ZeroedBlock block(static_cast<int64_t>(4 * count + 2));
  if (!block) {
    if (IsDebugging()) LogMessage("Out of memory in REALBuildUnicodeStringUTF32.");
    return nullptr;
  }
  auto* staging = static_cast<uint16_t*>(block.get());
  const uint64_t units = Utf32ToUtf16(values, count, staging);
  return REALBuildUnicodeStringUTF16(staging, static_cast<uint32_t>(units * 2));
}

HostString BuildGuarded(const void* data, int64_t length, TextEncoding encoding) {
  // Tested before the narrowing below, which would turn 0x100000001 bytes into 1.
  if (length > kMaxBuildBytes) {
    if (IsDebugging()) LogMessage("Count too big for REALBuildUnicodeString.");
    return nullptr;
  }
  const auto bytes = static_cast<uint32_t>(length);
  switch (encoding) {
    case kREALTextEncodingMacRoman:
    case kREALTextEncodingISOLatin1:
    case kREALTextEncodingWindowsLatin1:
    case kREALTextEncodingUnknown:
      // "abc" given as MacRoman is tagged ASCII, while a single byte such as 0xE9 keeps the
      // caller's encoding for the whole string.
      if (IsPureAscii(static_cast<const uint8_t*>(data), bytes)) encoding = kREALTextEncodingASCII;
      return Build(data, bytes, encoding);
    case kREALTextEncodingASCII:
    case kREALTextEncodingUTF8:
      return Build(data, bytes, encoding);
    case kREALTextEncodingUTF16:
      return REALBuildUnicodeStringUTF16(data, bytes);
    case kREALTextEncodingUTF32:
      return BuildFromUtf32(data, bytes);
    default:
      // Only logged: the string is still built, under the tag the caller gave.
      if (IsDebugging()) LogMessageNumber("Unknown encoding in REALBuildUnicodeString", encoding);
      return Build(data, bytes, encoding);
  }
}

}  // namespace

HostString CString2RB(const char* text, TextEncoding encoding) noexcept {
  if (IsDebugging()) {
    if (encoding == kREALTextEncodingUTF16) {
      LogMessage("Error: kREALTextEncodingUTF16 not useful for CString2RB!");
    } else if (encoding == kREALTextEncodingUTF32) {
      LogMessage("Error: kREALTextEncodingUTF32 not useful for CString2RB!");
    }
  }
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  // The scan runs only while debugging and stops nothing; the text is built as ASCII either way.
  if (IsDebugging() && encoding == kREALTextEncodingASCII &&
      !IsPureAscii(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(length))) {
    LogMessageText("Error: text is not ascii", text);
  }
  return REALBuildUnicodeString(text, static_cast<int64_t>(length), encoding);
}

HostString REALBuildUnicodeString(const void* data, int64_t length,
                                  TextEncoding encoding) noexcept {
  if (data == nullptr || length <= 0) return nullptr;
  try {
    return BuildGuarded(data, length, encoding);
  } catch (const std::exception& e) {
    // The failure is passed on here, and control then falls to the null return below.
    TranslateStdException(e);
  } catch (...) {
    if (IsDebugging()) LogMessage("Unnamed C++ Exception.");
    RaiseFailure("RuntimeException", "Sorry, but there was an unnamed C++ Exception.");
  }
  return nullptr;
}

HostString ExceptionMessageString(const char* text) noexcept {
  if (text == nullptr || text[0] == '\0') return nullptr;
  try {
    // Goes straight to BuildGuarded, because the handlers in REALBuildUnicodeString would raise a
    // second failure while the first is being raised.
    return BuildGuarded(text, static_cast<int64_t>(std::strlen(text)), kREALTextEncodingUTF8);
  } catch (...) {
    return nullptr;
  }
}

HostString REALBuildUnicodeStringUTF16(const void* data, uint32_t length) {
  if (HostVersion() >= kFirstHostBuildingWithEncoding) {
    return BuildAndConvertToUtf8(data, length, kREALTextEncodingUTF16);
  }
  ScopedHostString built(REALBuildString(data, length));
  if (built.get() == nullptr) {
    if (IsDebugging()) LogMessage("Out of memory in REALBuildUnicodeStringUTF16.");
    return nullptr;
  }
  // The tag must come before the conversion, which is told only the target encoding and has to
  // learn the source from the string.
  REALSetStringEncoding(built.get(), kREALTextEncodingUTF16);
  return REALConvertString(built.get(), kREALTextEncodingUTF8);
}

HostString UTF16ZToHostString(const uint16_t* text) noexcept {
  if (text == nullptr) return nullptr;
  // Counted in 64 bits so that an overlong text reaches the size check unwrapped. Three units pass
  // on 6 bytes; an empty text passes 0 and gets null.
  int64_t units = 0;
  while (text[units] != 0) ++units;
  return REALBuildUnicodeString(text, 2 * units, kREALTextEncodingUTF16);
}

}  // namespace qel
