#ifndef QEL_HOST_WIDE_TEXT_WINDOWS_H_
#define QEL_HOST_WIDE_TEXT_WINDOWS_H_

// UTF-8 to and from the UTF-16 that Windows' wide calls take, for the Windows build alone.

#include <string>

namespace qel::sim {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace qel::sim

#endif  // QEL_HOST_WIDE_TEXT_WINDOWS_H_
