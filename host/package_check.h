#ifndef QEL_HOST_PACKAGE_CHECK_H_
#define QEL_HOST_PACKAGE_CHECK_H_

// qelhost check: a plug-in package's layout, its libraries' headers and exports, and the start
// of every part this machine can load, each in a child process.

#include <map>
#include <string>

namespace qel::sim {

struct PackageCheckOptions {
  // By platform folder: the host that starts its part, where none is given this qelhost for its
  // own platform's, else the one its build makes beside this qelhost's build (Platform's
  // host_build); and for a platform in kEmulatedPlatforms its emulator, where none is given the
  // first found on PATH.
  std::map<std::string, std::string> hosts;
  std::map<std::string, std::string> emulators;
};

// Prints one line a problem or warning, then what passed; 0 when no problem was found.
int CheckPackage(const std::string& package, const PackageCheckOptions& options);

}  // namespace qel::sim

#endif  // QEL_HOST_PACKAGE_CHECK_H_
