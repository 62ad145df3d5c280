#ifndef QEL_TESTS_SUPPORT_IN_PROCESS_PLUGIN_H_
#define QEL_TESTS_SUPPORT_IN_PROCESS_PLUGIN_H_

#include "sim_host.h"

namespace qel::testing {

// A fresh simulated host serving the plug-in code linked into this program,
// with every process-wide state of the plug-in back as at load. Going out of
// scope, it expects nothing held (support/nothing_held.h).
class InProcessPlugin {
 public:
  explicit InProcessPlugin(sim::HostConfig config = {});
  ~InProcessPlugin();
  InProcessPlugin(const InProcessPlugin&) = delete;
  InProcessPlugin& operator=(const InProcessPlugin&) = delete;
  sim::SimHost& host() { return host_; }

 private:
  sim::SimHost host_;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_IN_PROCESS_PLUGIN_H_
