#ifndef QEL_HOST_TEXT_CONVERSION_H_
#define QEL_HOST_TEXT_CONVERSION_H_

// The host's conversion of string bytes between the encodings it knows: MacRoman, UTF-16,
// ISO Latin 1, Windows Latin 1, ASCII, UTF-8 and UTF-32. It is literal: a byte-order mark is
// text like any other, and the UTF-16 and UTF-32 forms are little-endian without one.

#include <string>

#include "abi/text_encoding.h"

namespace qel::sim {

// Replaces `*text` with the code points `bytes` hold in `from`. False, leaving `*text` as it was,
// when the bytes are ill-formed in `from` or `from` is not one of the seven encodings above
// (kREALTextEncodingUnknown never is).
bool DecodeText(const std::string& bytes, TextEncoding from, std::u32string* text);

// Replaces `*bytes` with `text` in `to`. A code point `to` cannot hold becomes one '?'; so does a
// surrogate or a value above U+10FFFF, whatever `to` is. False, leaving `*bytes` as it was, when
// `to` is not one of the seven encodings.
bool EncodeText(const std::u32string& text, TextEncoding to, std::string* bytes);

// DecodeText then EncodeText; false, leaving `*out` as it was, when either fails.
bool ConvertText(const std::string& bytes, TextEncoding from, TextEncoding to, std::string* out);

}  // namespace qel::sim

#endif  // QEL_HOST_TEXT_CONVERSION_H_
