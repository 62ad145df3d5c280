#include "support/loaded_plugin.h"

#include <gtest/gtest.h>

namespace qel::testing {

void ExpectNothingHeldThenDelete::operator()(sim::SimHost* host) const {
  ExpectNothingHeld(*host, allowed);
  delete host;
}

LoadedHost LoadPlugin(sim::HostConfig config) {
  LoadedHost host(new sim::SimHost(std::move(config)));
  std::string error;
  EXPECT_TRUE(host->Load(sim::PluginBesideProgram(), &error)) << error;
  return host;
}

std::string RegisteredNames(const sim::SimHost& host) {
  std::string names;
  for (const sim::Registration& r : host.registrations()) {
    if (!names.empty()) names += ", ";
    switch (r.kind) {
      case sim::Registration::Kind::kClass:
        names += "class " + r.cls.name;
        break;
      case sim::Registration::Kind::kClassExtension:
        names += "extension " + r.cls.name;
        break;
      case sim::Registration::Kind::kMethod:
        names += "method " + r.method.declaration;
        break;
      case sim::Registration::Kind::kModule:
        names += "module " + r.module.name;
        break;
    }
  }
  return names;
}

void InstanceTest::SetUp() { Reload({}); }

void InstanceTest::Reload(sim::HostConfig config) {
  host_ = nullptr;
  host_ = LoadPlugin(std::move(config));
  instance_ = host_->NewInstance(class_name_);
  ASSERT_NE(instance_, nullptr) << class_name_;
}

}  // namespace qel::testing
