#ifndef QEL_HOST_TEXT_HELPERS_H_
#define QEL_HOST_TEXT_HELPERS_H_

#include <algorithm>
#include <cctype>
#include <string>

namespace qel::sim {

// The text of a C string the plug-in hands over; null reads as empty.
inline std::string Text(const char* text) { return text != nullptr ? text : ""; }

// ASCII letters in lower case, as the host compares type names and keywords of declarations
// and the package checker compares names that differ only in case.
inline std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace qel::sim

#endif  // QEL_HOST_TEXT_HELPERS_H_
