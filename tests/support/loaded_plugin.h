#ifndef QEL_TESTS_SUPPORT_LOADED_PLUGIN_H_
#define QEL_TESTS_SUPPORT_LOADED_PLUGIN_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim_host.h"
#include "support/nothing_held.h"

namespace qel::testing {

// Deletes a host only after expecting nothing held (support/nothing_held.h) but what it
// cannot take back: `host.get_deleter().allowed`.
struct ExpectNothingHeldThenDelete {
  Leftovers allowed;
  void operator()(sim::SimHost* host) const;
};
using LoadedHost = std::unique_ptr<sim::SimHost, ExpectNothingHeldThenDelete>;

// A fresh simulated host that has loaded a fresh copy of the built plug-in.
LoadedHost LoadPlugin(sim::HostConfig config = {});

// The declaration under which a host that takes modules finds the FolderItem extension method
// whose record stores `stored`: "KindKVX as String" becomes
// "KindKVX(extends ref as FolderItem) as String".
std::string ExtendsDeclaration(std::string stored);

// What the host was given, in order: "class WakeNotifierKVX, module QelGlobalsKVX, ...".
std::string RegisteredNames(const sim::SimHost& host);

// A freshly loaded plug-in and one new instance of a registered class, the test's own.
class InstanceTest : public ::testing::Test {
 protected:
  explicit InstanceTest(const char* class_name) : class_name_(class_name) {}
  void SetUp() override;
  // Starts again on a host of this configuration.
  void Reload(sim::HostConfig config);

  const char* class_name_;
  LoadedHost host_;
  HostObject instance_ = nullptr;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_LOADED_PLUGIN_H_
