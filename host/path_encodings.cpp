/*
 * Encodes a UTF-8 path for a host and accepts only one that reads back unchanged.
 */
#include "path_encodings.h"

#include "text_conversion.h"

namespace qel::sim {

const PathEncoding kPathEncodings[5] = {
    {"utf8", kREALTextEncodingUTF8, kREALTextEncodingUTF8},
    {"utf16", kREALTextEncodingUTF16, kREALTextEncodingUTF16},
    {"ascii", kREALTextEncodingASCII, kREALTextEncodingASCII},
    {"windows-latin1", kREALTextEncodingWindowsLatin1, kREALTextEncodingWindowsLatin1},
    {"unknown", kREALTextEncodingUnknown, kREALTextEncodingWindowsLatin1},
};

bool EncodePath(const std::string& utf8, TextEncoding encoding, std::string* bytes) {
  std::u32string text;
  std::string back;
  // The comparison rejects a path whose bytes decode to something else though each step succeeded;
  // *bytes may already be written when the result is false.
  return DecodeText(utf8, kREALTextEncodingUTF8, &text) && EncodeText(text, encoding, bytes) &&
         ConvertText(*bytes, encoding, kREALTextEncodingUTF8, &back) && back == utf8;
}

}  // namespace qel::sim
