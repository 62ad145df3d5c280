#include "support/loaded_plugin.h"

#include <gtest/gtest.h>

namespace qel::testing {

std::unique_ptr<sim::SimHost> LoadPlugin(sim::HostConfig config) {
  auto host = std::make_unique<sim::SimHost>(std::move(config));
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

void InstanceTest::TearDown() {
  if (instance_ != nullptr) host_->Release(instance_);
  EXPECT_EQ(host_->LiveObjects(), 0u);
  EXPECT_EQ(host_->LiveStrings(), 0u);
  EXPECT_TRUE(host_->faults().empty());
}

}  // namespace qel::testing
