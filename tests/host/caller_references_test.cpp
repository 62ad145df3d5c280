/*
 * Exercises how SimHost keeps the references held by the caller, here the test, apart from those
 * the plug-in takes. Each test makes handles, plays the plug-in by calling host services by name,
 * then reads the counts, the live handles and the recorded faults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_host.h"

namespace qel::sim {
namespace {

using Lines = std::vector<std::string>;

// A host service as the plug-in reaches it.
template <typename Fn>
Fn Service(SimHost& host, const char* name) {
  // Nothing checks the cast, so Fn must match the service's real signature.
  return reinterpret_cast<Fn>(host.HostResolverAnswer(name));
}

TEST(CallerReferencesTest, WhatTheCallerStillHoldsGoesBackAtTheEnd) {
  SimHost host;
  HostString s = host.NewString("abc", kREALTextEncodingUTF8);
  HostObject item = host.NewFolderItem("/tmp/a", kREALTextEncodingUTF8);
  Service<void (*)(HostString)>(host, "REALLockString")(s);  // the plug-in's own lock
  // The plug-in's lock does not count here, which is why one reference outlives the release below.
  EXPECT_EQ(host.CallerReferences(s), 1);
  EXPECT_EQ(host.CallerReferences(item), 1);
  host.ReleaseCallerReferences();
  EXPECT_EQ(host.LiveHandles(), Lines{"string \"abc\" (encoding 0x08000100), 1 reference"});
  Service<void (*)(HostString)>(host, "REALUnlockString")(s);
  EXPECT_TRUE(host.LiveHandles().empty());  // the item took its path string with it
  EXPECT_EQ(host.faults(), Lines{});
}

TEST(CallerReferencesTest, PlugInReleasingTheCallersReferenceIsAFault) {
  SimHost host;
  HostObject item = host.NewInstance("FolderItem");
  Service<void (*)(HostObject)>(host, "REALUnlockObject")(item);
  EXPECT_EQ(host.faults(),
            Lines{"REALUnlockObject: the last reference went while the caller still holds 1"});
  // The fault also clears the caller's count; otherwise the release below would give back a dead
  // handle.
  EXPECT_EQ(host.CallerReferences(item), 0);
  host.ReleaseCallerReferences();  // nothing left to give back, so no second fault
  EXPECT_EQ(host.faults().size(), 1u);
}

TEST(CallerReferencesTest, HandedOverReferenceIsThePlugInsToRelease) {
  SimHost host;
  HostString s = host.NewString("abc", kREALTextEncodingUTF8);
  host.HandOver(s);
  EXPECT_EQ(host.CallerReferences(s), 0);
  Service<void (*)(HostString)>(host, "REALUnlockString")(s);
  EXPECT_EQ(host.LiveStrings(), 0u);
  EXPECT_EQ(host.faults(), Lines{});
}

TEST(CallerReferencesTest, StringsAndObjectsMadeForThePlugInAreNotTheCallers) {
  SimHost host;
  const char bytes[] = "abc";
  HostString built = Service<HostString (*)(const void*, uint32_t, uint32_t)>(
      host, "REALBuildStringWithEncoding")(bytes, 3, kREALTextEncodingUTF8);
  HostObject exception =
      Service<HostObject (*)(const char*)>(host, "PluginNewInstance")("RuntimeException");
  EXPECT_EQ(host.CallerReferences(built), 0);
  EXPECT_EQ(host.CallerReferences(exception), 0);
  host.ReleaseCallerReferences();
  // The parentheses keep the macro from splitting the list at its comma. The object is listed
  // first although the string was made first.
  EXPECT_EQ(host.LiveHandles(), (Lines{"object RuntimeException, 1 reference",
                                       "string \"abc\" (encoding 0x08000100), 1 reference"}));
}

}  // namespace
}  // namespace qel::sim
