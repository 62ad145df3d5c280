#ifndef QEL_HOST_PACKAGE_LAYOUT_H_
#define QEL_HOST_PACKAGE_LAYOUT_H_

// The layout of a plug-in package, judged from the names of its entries alone:
// PLUGIN/Build Resources/PLATFORM/LIBRARY, one library a platform folder.

#include <cstddef>
#include <string>
#include <vector>

#include "binary_format.h"

namespace qel::sim {

// How the checker starts a platform's part on this machine, in the qelhost built for that
// platform: run as it is (kNative), under wine (kWine), or under the emulator that
// kEmulatedPlatforms names (kEmulator). kNone: nothing here loads it.
enum class Loader { kNone, kNative, kWine, kEmulator };

struct Platform {
  const char* folder;  // as the host spells it, matched exactly
  BinaryFormat format;
  Machine machines[2];  // a fat Mach-O holds both; the others one
  size_t machine_count;
  const char* entry_symbol;  // how the format spells REALPluginMain
  Loader loader;
  // The build folder of the host that starts the part, beside the Linux build's ("win32": the
  // host is ../win32/qelhost.exe), and Debian's name for its processor, whose run-time libraries
  // that host needs; null where loader is kNone.
  const char* host_build;
  const char* architecture;
};

extern const Platform kPlatforms[10];

// The platform of a folder spelled as the host spells it; null for any other name.
const Platform* PlatformNamed(const std::string& folder);

// The host that starts a part of `platform`, whose loader is not kNone: its file name
// ("qelhost.exe"), and its path from the folder that holds the build folders
// ("win32/qelhost.exe").
const char* HostName(const Platform& platform);
std::string HostInBuild(const Platform& platform);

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
