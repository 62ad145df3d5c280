#ifndef QEL_HOST_PACKAGE_CHECK_H_
#define QEL_HOST_PACKAGE_CHECK_H_

// qelhost check: a plug-in package's layout, its libraries' headers and exports, and the start
// of every part this machine can load, each in a child process.

#include <map>
#include <string>

namespace qel::sim {

struct PackageCheckOptions {
  std::string windows_host;  // qelhost.exe for the Windows x86-64 part; empty: the build tree's
  // By the folder of a platform in kEmulatedPlatforms: its host, where none is given the one
  // beside the Linux build, and its emulator, where none is given the first found on PATH.
  std::map<std::string, std::string> hosts;
  std::map<std::string, std::string> emulators;
};

// Prints one line a problem or warning, then what passed; 0 when no problem was found.
int CheckPackage(const std::string& package, const PackageCheckOptions& options);

}  // namespace qel::sim

#endif  // QEL_HOST_PACKAGE_CHECK_H_
