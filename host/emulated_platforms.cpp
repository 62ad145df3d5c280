/*
 * Finds the emulator row for a platform folder by exact, case-sensitive text; the pointer leads
 * into a static table and stays valid throughout.
 */
#include "emulated_platforms.h"

namespace qel::sim {

const EmulatedPlatform kEmulatedPlatforms[2] = {
    {"Linux arm64", {"qemu-aarch64-static", "qemu-aarch64"}, "qemu-user-static"},
    {"Linux ARM", {"qemu-arm-static", "qemu-arm"}, "qemu-user-static"},
};

const EmulatedPlatform* EmulatedPlatformNamed(const std::string& folder) {
  for (const EmulatedPlatform& platform : kEmulatedPlatforms) {
    if (folder == platform.folder) return &platform;
  }
  return nullptr;
}

}  // namespace qel::sim
