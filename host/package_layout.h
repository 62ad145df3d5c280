#ifndef QEL_HOST_PACKAGE_LAYOUT_H_
#define QEL_HOST_PACKAGE_LAYOUT_H_

// The layout of a plug-in package, judged from the names of its entries alone:
// PLUGIN/Build Resources/PLATFORM/LIBRARY, one library a platform folder.

#include <cstddef>
#include <string>
#include <vector>

#include "binary_format.h"

namespace qel::sim {

// Where the checker can start a platform's part on this machine: kEmulator under the emulator
// and the host that kEmulatedPlatforms name.
enum class Loader { kNone, kNative, kWine, kEmulator };

struct Platform {
  const char* folder;  // as the host spells it, matched exactly
  BinaryFormat format;
  Machine machines[2];  // a fat Mach-O holds both; the others one
  size_t machine_count;
  const char* entry_symbol;  // how the format spells REALPluginMain
  Loader loader;
};

extern const Platform kPlatforms[10];

// The platform of a folder spelled as the host spells it; null for any other name.
const Platform* PlatformNamed(const std::string& folder);

struct Finding {
  enum class Severity { kProblem, kWarning };
  Severity severity;
  std::string text;
};

struct PackagePart {
  const Platform* platform;
  std::string entry;  // the library's path inside the package
};

struct PackageLayout {
  std::string top;                 // the one folder at the top, when there is one
  std::vector<PackagePart> parts;  // in the order of kPlatforms
  std::vector<Finding> findings;   // in the order found
};

// `entries` as the archive lists them, folders ending in '/'; `package_name` the file name.
PackageLayout CheckLayout(const std::vector<std::string>& entries, const std::string& package_name);

}  // namespace qel::sim

#endif  // QEL_HOST_PACKAGE_LAYOUT_H_
