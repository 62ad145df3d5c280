#include "support/loaded_plugin.h"

#include <gtest/gtest.h>

namespace qel::testing {

std::unique_ptr<sim::SimHost> LoadPlugin(sim::HostConfig config) {
  auto host = std::make_unique<sim::SimHost>(std::move(config));
  std::string error;
  EXPECT_TRUE(host->Load(sim::PluginBesideProgram(), &error)) << error;
  return host;
}

std::string RegisteredClassNames(const sim::SimHost& host) {
  std::string names;
  for (const sim::Registration& r : host.registrations()) {
    if (!names.empty()) names += " ";
    names += r.cls.name;
  }
  return names;
}

}  // namespace qel::testing
