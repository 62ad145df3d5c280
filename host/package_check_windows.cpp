#include <cstdio>

#include "package_check.h"

namespace qel::sim {

// The check unpacks with Debian's unzip and starts parts in child processes: a Linux job.
int CheckPackage(const std::string&, const PackageCheckOptions&) {
  std::fprintf(stderr, "qelhost: check runs in the Linux qelhost\n");
  return 2;
}

}  // namespace qel::sim
