/*
 * Wraps the converters of LLVM, ICU and iconv so that each takes a source, a length and a target
 * and returns the UTF-16 units written. The iconv wrapper depends on a descriptor shared by the
 * whole file, which an IconvSession opens and closes around its use.
 */
#include "peers.h"

#include <iconv.h>
#include <llvm/Support/ConvertUTF.h>
#include <unicode/ustring.h>

namespace qel::bench {
namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);  // what iconv_open answers on failure

// One descriptor serves all calls, and iconv keeps conversion state in it, so threads must not
// convert through it at once and sessions must not overlap.
iconv_t utf8_to_utf16le = kClosed;

}  // namespace

uint32_t LlvmUtf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept {
  const llvm::UTF8* in = source;
  llvm::UTF16* out = target;
  // UTF-8 never yields more units than it has bytes (four bytes give two), so `length` units and
  // one for the terminator are room enough. The call moves `out` past what it wrote.
  llvm::ConvertUTF8toUTF16(&in, source + length, &out, target + length + 1,
                           llvm::lenientConversion);
  return static_cast<uint32_t>(out - target);
}

uint32_t IcuUtf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept {
  // ICU functions return at once when handed a failure code, so this has to start as success.
  UErrorCode error = U_ZERO_ERROR;
  int32_t units = 0;
  // The bytes of UChar and uint16_t units are the same; only memcmp reads them back.
  u_strFromUTF8(reinterpret_cast<UChar*>(target), static_cast<int32_t>(length + 1), &units,
                reinterpret_cast<const char*>(source), static_cast<int32_t>(length), &error);
  // After an overflow `units` holds the length needed, not the length written, hence the 0.
  return U_SUCCESS(error) ? static_cast<uint32_t>(units) : 0;
}

uint32_t IconvUtf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept {
  // iconv never writes through its input pointer; the type predates const.
  char* in = const_cast<char*>(reinterpret_cast<const char*>(source));
  size_t in_left = length;
  char* out = reinterpret_cast<char*>(target);
  // iconv counts bytes: 40 bytes of input allow (40 + 1) * 2 = 82. Widening first keeps the sum
  // from wrapping at 32 bits.
  size_t out_left = (size_t{length} + 1) * 2;
  iconv(utf8_to_utf16le, &in, &in_left, &out, &out_left);
  return static_cast<uint32_t>((out - reinterpret_cast<char*>(target)) / 2);
}

uint64_t LlvmUtf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* target) noexcept {
  const llvm::UTF32* in = source;
  llvm::UTF16* out = target;
  // A code point above U+FFFF takes two units, so 3 code points get 2 * 3 + 1 = 7.
  llvm::ConvertUTF32toUTF16(&in, source + count, &out, target + 2 * count + 1,
                            llvm::lenientConversion);
  return static_cast<uint64_t>(out - target);
}

// Naming the byte order keeps iconv from writing a byte order mark, which would add a unit.
IconvSession::IconvSession() noexcept { utf8_to_utf16le = iconv_open("UTF-16LE", "UTF-8"); }

IconvSession::~IconvSession() {
  if (utf8_to_utf16le != kClosed) {
    iconv_close(utf8_to_utf16le);
    utf8_to_utf16le = kClosed;
  }
}

bool IconvSession::is_open() const noexcept { return utf8_to_utf16le != kClosed; }

}  // namespace qel::bench
