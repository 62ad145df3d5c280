#include "emulated_platforms.h"

namespace qel::sim {

const EmulatedPlatform kEmulatedPlatforms[2] = {
    {"Linux arm64",
     "linux-arm64",
     {"qemu-aarch64-static", "qemu-aarch64"},
     "qemu-user-static",
     "arm64"},
    {"Linux ARM", "linux-arm", {"qemu-arm-static", "qemu-arm"}, "qemu-user-static", "armhf"},
};

const EmulatedPlatform* EmulatedPlatformNamed(const std::string& folder) {
  for (const EmulatedPlatform& platform : kEmulatedPlatforms) {
    if (folder == platform.folder) return &platform;
  }
  return nullptr;
}

std::string BuiltHost(const EmulatedPlatform& platform) {
  return std::string("build/") + platform.build + "/qelhost";
}

}  // namespace qel::sim
