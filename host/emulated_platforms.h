#ifndef QEL_HOST_EMULATED_PLATFORMS_H_
#define QEL_HOST_EMULATED_PLATFORMS_H_

// The platforms of another processor whose parts qelhost check starts here: the simulated host
// built for that processor, run by its user-mode emulator, loads the part as it loads its own.
//   const EmulatedPlatform* arm64 = EmulatedPlatformNamed("Linux arm64");
//   // qemu-aarch64-static ../linux-arm64/qelhost inspect libQel.so --services
// The emulator is called by name: binfmt_misc need not be mounted.

#include <string>

namespace qel::sim {

// Its host's build folder and processor are in its kPlatforms row.
struct EmulatedPlatform {
  const char* folder;            // the platform folder, as kPlatforms spells it
  const char* emulators[2];      // the emulator's names, looked for on PATH in this order
  const char* emulator_package;  // the Debian package that brings the emulator
};

extern const EmulatedPlatform kEmulatedPlatforms[2];

// Null when no part of `folder` is started under an emulator.
const EmulatedPlatform* EmulatedPlatformNamed(const std::string& folder);

}  // namespace qel::sim

#endif  // QEL_HOST_EMULATED_PLATFORMS_H_
