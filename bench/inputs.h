#ifndef QEL_BENCH_INPUTS_H_
#define QEL_BENCH_INPUTS_H_

// The benchmark's inputs, made from a fixed seed so every run converts the same
// text. The UTF-8 ones are well-formed, exactly the size asked, and hold no
// U+FEFF or U+FFFE, which Utf8ToUtf16 drops and its peers keep.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::bench {

std::string AsciiText(size_t bytes);     // English-like words and punctuation
std::string LatinText(size_t bytes);     // as AsciiText, one letter in ten of two bytes
std::string CyrillicText(size_t bytes);  // two-byte letters, ASCII spaces and punctuation
std::string CjkText(size_t bytes);       // three-byte ideographs and ideographic punctuation
std::string EmojiText(size_t bytes);     // mostly four-byte emoji among short ASCII words
// Hindi-like prose: Devanagari syllables (U+0900 to U+097F) in words between ASCII spaces and
// punctuation, about 24% of the code points ASCII and the rest of three bytes.
std::string DevanagariText(size_t bytes);
// Japanese-like prose: runs of hiragana, katakana and kanji among ASCII words, digits and markup,
// about 22% of the code points ASCII and the rest of three bytes.
std::string JapaneseText(size_t bytes);

// 40 bytes each, the second with one two-byte letter.
extern const char kAsciiPath[];
extern const char kAccentedPath[];
// 16 bytes: five ideographs and one ASCII letter.
extern const char kShortCjk[];

// Windows and Linux paths of 20 to 260 bytes, about 100 on average: most ASCII, some with
// accents, a few in Cyrillic or with CJK.
std::vector<std::string> RealisticPaths();

std::vector<uint32_t> BmpCodePoints(size_t count);  // below U+10000, no surrogates
std::vector<uint32_t> SupplementaryCodePoints(size_t count);

}  // namespace qel::bench

#endif  // QEL_BENCH_INPUTS_H_
