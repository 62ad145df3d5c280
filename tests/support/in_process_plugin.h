#ifndef QEL_TESTS_SUPPORT_IN_PROCESS_PLUGIN_H_
#define QEL_TESTS_SUPPORT_IN_PROCESS_PLUGIN_H_

#include "support/in_process_host.h"
#include "support/nothing_held.h"

namespace qel::testing {

// An in-process host for one test: going out of scope, it expects nothing held
// (support/nothing_held.h).
class InProcessPlugin : public InProcessHost {
 public:
  using InProcessHost::InProcessHost;
  ~InProcessPlugin();
  InProcessPlugin(const InProcessPlugin&) = delete;
  InProcessPlugin& operator=(const InProcessPlugin&) = delete;

  // What the host lacking a release service may still hold at the end.
  void Allow(const Leftovers& leftovers) { allowed_ = leftovers; }

 private:
  Leftovers allowed_;
};

// A fixture whose every test has an in-process plug-in of its own; `Base` is ::testing::Test or
// one of GoogleTest's parameterized bases.
template <typename Base>
class InProcessPluginTest : public Base {
 protected:
  sim::SimHost& host() { return plugin_.host(); }

 private:
  InProcessPlugin plugin_;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_IN_PROCESS_PLUGIN_H_
