#ifndef QEL_TESTS_SUPPORT_LOADED_PLUGIN_H_
#define QEL_TESTS_SUPPORT_LOADED_PLUGIN_H_

#include <memory>
#include <string>

#include "sim_host.h"

namespace qel::testing {

// A fresh simulated host that has loaded a fresh copy of the built plug-in.
std::unique_ptr<sim::SimHost> LoadPlugin(sim::HostConfig config = {});

// The names, in order, of the classes the host was given.
std::string RegisteredClassNames(const sim::SimHost& host);

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_LOADED_PLUGIN_H_
