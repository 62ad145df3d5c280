/*
 * Loads the built plug-in into a simulated host, lists what it registered and gives fixtures an
 * instance to work on. The check for leftovers sits in the host's deleter, so it runs whenever a
 * LoadedHost is dropped or replaced.
 */
#include "support/loaded_plugin.h"

#include <gtest/gtest.h>

#include <variant>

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

std::string ExtendsDeclaration(std::string stored) {
  const size_t open = stored.find('(');
  const size_t blank = stored.find(' ');
  // A parenthesis before the first blank opens the method's own parameters, and the extended item
  // goes in front of them: "F(a as Integer)" becomes "F(extends ref as FolderItem, a as Integer)".
  if (open != std::string::npos && open < blank) {
    return stored.insert(open + 1, "extends ref as FolderItem, ");
  }
  return stored.insert(blank, "(extends ref as FolderItem)");
}

std::string RegisteredNames(const sim::SimHost& host) {
  std::string names;
  for (const sim::Registration& r : host.registrations()) {
    if (!names.empty()) names += ", ";
    names += std::visit(
        sim::Overloaded{
            [](const sim::ClassRegistration& c) { return "class " + c.cls.name; },
            [](const sim::ClassExtensionRegistration& e) { return "extension " + e.cls.name; },
            [](const sim::MethodRegistration& m) { return "method " + m.method.declaration; },
            [](const sim::ModuleRegistration& m) { return "module " + m.module.name; },
        },
        r);
  }
  return names;
}

void InstanceTest::SetUp() { Reload({}); }

void InstanceTest::Reload(sim::HostConfig config) {
  // Ends the old host, with its check, before the next one loads.
  host_ = nullptr;
  host_ = LoadPlugin(std::move(config));
  instance_ = host_->NewInstance(class_name_);
  ASSERT_NE(instance_, nullptr) << class_name_;
}

}  // namespace qel::testing
