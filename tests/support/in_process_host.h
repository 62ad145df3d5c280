#ifndef QEL_TESTS_SUPPORT_IN_PROCESS_HOST_H_
#define QEL_TESTS_SUPPORT_IN_PROCESS_HOST_H_

#include "sim_host.h"

namespace qel::testing {

// A fresh simulated host serving the plug-in code linked into this program,
// with every process-wide state of the plug-in back as at load.
class InProcessHost {
 public:
  explicit InProcessHost(sim::HostConfig config = {});
  InProcessHost(const InProcessHost&) = delete;
  InProcessHost& operator=(const InProcessHost&) = delete;
  sim::SimHost& host() { return host_; }

 private:
  sim::SimHost host_;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_IN_PROCESS_HOST_H_
