/*
 * Converts by way of code points: the source bytes are decoded into a UTF-32 string, which is then
 * encoded, so each encoding needs one decoder and one encoder rather than a routine for every
 * pair. Decoding is strict and stops at the first ill-formed sequence, while encoding puts a
 * question mark for what the target cannot hold. Both directions build their result in a local
 * string and swap it into the caller's only on success.
 */
#include "text_conversion.h"

#include <cstddef>
#include <cstdint>

namespace qel::sim {
namespace {

// Indexed by byte - 0x80: the code point MacRoman gives the byte.
// clang-format off
constexpr char16_t kMacRomanHigh[128] = {  // 16 entries a row
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
// Indexed by byte - 0x80: the code point Windows Latin 1 gives the byte. The five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are their own C1 control, as Windows decodes them.
constexpr char16_t kWindowsLatin1C1[32] = {  // 16 entries a row
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

constexpr char kReplacement = '?';

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && !IsSurrogate(c); }

bool IsSingleByte(TextEncoding encoding) {
  return encoding == kREALTextEncodingASCII || encoding == kREALTextEncodingISOLatin1 ||
         encoding == kREALTextEncodingWindowsLatin1 || encoding == kREALTextEncodingMacRoman;
}

// The code point a single-byte encoding gives `byte`; false when it gives none.
bool DecodeByte(TextEncoding encoding, uint8_t byte, char32_t* c) {
  // ASCII is the one single-byte encoding here that can fail; the other three give every byte a
  // code point.
  if (byte >= 0x80 && encoding == kREALTextEncodingASCII) return false;
  // Windows Latin 1 needs its table only for 0x80 to 0x9F. From 0xA0 up it agrees with ISO Latin
  // 1, so those bytes take the last branch, where a byte is its own code point.
  if (byte >= 0x80 && encoding == kREALTextEncodingMacRoman) {
    *c = kMacRomanHigh[byte - 0x80];
  } else if (byte >= 0x80 && byte < 0xA0 && encoding == kREALTextEncodingWindowsLatin1) {
    *c = kWindowsLatin1C1[byte - 0x80];
  } else {
    *c = byte;
  }
  return true;
}

// The byte at which `table` (covering bytes from `first` on) holds `c`, or '?' when it holds none.
template <size_t kSize>
char FindByte(const char16_t (&table)[kSize], unsigned first, char32_t c) {
  for (size_t i = 0; i < kSize; ++i) {
    // The index is the distance from `first`: U+20AC stands at index 0 of the Windows table and
    // gives 0x80, and at index 91 of the MacRoman table, giving 0xDB.
    if (table[i] == c) return static_cast<char>(first + i);
  }
  return kReplacement;
}

// The byte that holds `c` in a single-byte encoding, or '?' when there is none.
char EncodeByte(TextEncoding encoding, char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (encoding == kREALTextEncodingISOLatin1) {
    return c <= 0xFF ? static_cast<char>(c) : kReplacement;
  }
  if (encoding == kREALTextEncodingWindowsLatin1) {
    // Code points U+0080 to U+009F must go through the table: U+0081 is found there, but U+0080 is
    // not and becomes '?'.
    if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(c);
    return FindByte(kWindowsLatin1C1, 0x80, c);
  }
  if (encoding == kREALTextEncodingMacRoman) return FindByte(kMacRomanHigh, 0x80, c);
  return kReplacement;
}

// Plain char may be signed; without the cast a byte such as 0xC3 would widen to a negative value
// and spoil the comparisons and shifts.
uint8_t ByteAt(const std::string& bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

bool DecodeUtf8(const std::string& bytes, std::u32string* text) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t lead = ByteAt(bytes, i++);
    if (lead < 0x80) {
      text->push_back(lead);
      continue;
    }
    // Narrowing the second byte's range per lead rules out overlong forms, surrogates and values
    // above U+10FFFF; the later continuation bytes take the full range.
    size_t trail = 0;
    char32_t c = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the failure with
    // stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
      trail = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trail = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trail = 3;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // `i` never passes the size, so the subtraction cannot wrap, and a sequence cut short fails
    // before anything is read past the end.
    if (bytes.size() - i < trail) return false;
    for (size_t k = 0; k < trail; ++k) {
      const uint8_t next = ByteAt(bytes, i++);
      if (next < low || next > high) return false;
      low = 0x80;
      high = 0xBF;
      // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
      // 0x20AC.
      c = (c << 6) | (next & 0x3F);
    }
    text->push_back(c);
  }
  return true;
}

bool DecodeUtf16(const std::string& bytes, std::u32string* text) {
  if (bytes.size() % 2 != 0) return false;
  auto unit_at = [&bytes](size_t i) -> char32_t {
    return ByteAt(bytes, i) | (static_cast<char32_t>(ByteAt(bytes, i + 1)) << 8);
  };
  for (size_t i = 0; i < bytes.size(); i += 2) {
    const char32_t unit = unit_at(i);
    if (!IsSurrogate(unit)) {
      text->push_back(unit);
      continue;
    }
    // A low surrogate may not come first, and a high one needs another whole unit after it.
    if (unit >= 0xDC00 || i + 2 >= bytes.size()) return false;
    const char32_t low = unit_at(i + 2);
    if (low < 0xDC00 || low > 0xDFFF) return false;
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
    text->push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    // Skips the low half; the loop's own step skips the high one.
    i += 2;
  }
  return true;
}

bool DecodeUtf32(const std::string& bytes, std::u32string* text) {
  if (bytes.size() % 4 != 0) return false;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    char32_t c = 0;
    // Goes from the last byte to the first, since the highest bits are stored last. The test comes
    // before the decrement, so the unsigned `k` stops after 0.
    for (size_t k = 4; k-- > 0;) c = (c << 8) | ByteAt(bytes, i + k);
    if (!IsScalarValue(c)) return false;
    text->push_back(c);
  }
  return true;
}

// Expects a scalar value, which EncodeText ensures; a surrogate would be written as three
// ill-formed bytes.
void AppendUtf8(char32_t c, std::string* bytes) {
  auto put = [bytes](char32_t byte) { bytes->push_back(static_cast<char>(byte)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

void AppendLittleEndian(char32_t value, size_t width, std::string* bytes) {
  for (size_t k = 0; k < width; ++k) bytes->push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

void AppendUtf16(char32_t c, std::string* bytes) {
  if (c < 0x10000) {
    AppendLittleEndian(c, 2, bytes);
  } else {
    // Undoes the pairing in DecodeUtf16: taking off 0x10000 leaves twenty bits, the upper ten for
    // the first unit and the lower ten for the second.
    AppendLittleEndian(0xD800 + ((c - 0x10000) >> 10), 2, bytes);
    AppendLittleEndian(0xDC00 + ((c - 0x10000) & 0x3FF), 2, bytes);
  }
}

}  // namespace

bool DecodeText(const std::string& bytes, TextEncoding from, std::u32string* text) {
  std::u32string decoded;
  // No encoding packs more than one code point into a byte, so this is always room enough.
  decoded.reserve(bytes.size());
  bool ok = false;
  if (IsSingleByte(from)) {
    ok = true;
    for (size_t i = 0; ok && i < bytes.size(); ++i) {
      char32_t c = 0;
      ok = DecodeByte(from, ByteAt(bytes, i), &c);
      // After a failure this appends a zero, which goes no further because `decoded` is then
      // dropped.
      decoded.push_back(c);
    }
  } else if (from == kREALTextEncodingUTF8) {
    ok = DecodeUtf8(bytes, &decoded);
  } else if (from == kREALTextEncodingUTF16) {
    ok = DecodeUtf16(bytes, &decoded);
  } else if (from == kREALTextEncodingUTF32) {
    ok = DecodeUtf32(bytes, &decoded);
  }
  if (ok) text->swap(decoded);
  return ok;
}

bool EncodeText(const std::u32string& text, TextEncoding to, std::string* bytes) {
  const bool single_byte = IsSingleByte(to);
  // Refused before the loop, so that an empty text fails too and the loop's last branch can only
  // mean UTF-32.
  if (!single_byte && to != kREALTextEncodingUTF8 && to != kREALTextEncodingUTF16 &&
      to != kREALTextEncodingUTF32) {
    return false;
  }
  std::string encoded;
  encoded.reserve(text.size());
  for (char32_t c : text) {
    // Replaced before the encoding is chosen; '?' is ASCII, so every target can hold it.
    if (!IsScalarValue(c)) c = kReplacement;
    if (single_byte) {
      encoded.push_back(EncodeByte(to, c));
    } else if (to == kREALTextEncodingUTF8) {
      AppendUtf8(c, &encoded);
    } else if (to == kREALTextEncodingUTF16) {
      AppendUtf16(c, &encoded);
    } else {
      AppendLittleEndian(c, 4, &encoded);
    }
  }
  bytes->swap(encoded);
  return true;
}

bool ConvertText(const std::string& bytes, TextEncoding from, TextEncoding to, std::string* out) {
  std::u32string text;
  // `bytes` is fully read before `*out` is written, so both may be the same string.
  return DecodeText(bytes, from, &text) && EncodeText(text, to, out);
}

}  // namespace qel::sim
