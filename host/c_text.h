#ifndef QEL_HOST_C_TEXT_H_
#define QEL_HOST_C_TEXT_H_

#include <string>

namespace qel::sim {

// The text of a C string the plug-in hands over; null reads as empty.
inline std::string Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace qel::sim

#endif  // QEL_HOST_C_TEXT_H_
