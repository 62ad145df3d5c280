#ifndef QEL_TESTS_API_SHELL_SAYS_H_
#define QEL_TESTS_API_SHELL_SAYS_H_

#include <filesystem>
#include <string>

namespace qel::testing {

// What the system itself says of the type of the file at `path`, as UTF-8, asked apart from the
// plug-in: the Windows shell, or on Linux GIO through its own headers. Empty when it says nothing.
std::string ShellSays(const std::filesystem::path& path);

}  // namespace qel::testing

#endif  // QEL_TESTS_API_SHELL_SAYS_H_
