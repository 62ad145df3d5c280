/*
 * Checks a VolumeInformationKVX instance from two sides: through the host's property calls, and
 * through the instance's raw data, which the tests fill directly. The size tests write slots and
 * read them back as properties. The destructor tests store handles in the data, run the
 * destructor, then look in the host's record of service calls for the unlocks and in the data for
 * cleared handles. Each stored reference must first be handed over or stay the test's own to
 * release.
 */
#include "api/volume_information.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/loaded_plugin.h"

namespace qel {
namespace {

class VolumeInformationTest : public testing::InstanceTest {
 protected:
  VolumeInformationTest() : InstanceTest("VolumeInformationKVX") {}
  VolumeInformationData& Data() {
    return *static_cast<VolumeInformationData*>(host_->DataOf(instance_));
  }
  // Calls the destructor through the class record without releasing the instance, so its data can
  // still be examined afterwards and the destructor can be run a second time.
  void Destroy() {
    const ClassDefinition* record = host_->FindClass("VolumeInformationKVX");
    reinterpret_cast<void (*)(HostObject)>(record->destructor)(instance_);
  }
  // Names of the recorded service calls containing "Unlock", in call order, so a comparison checks
  // sequence as well as number.
  std::vector<std::string> Releases() const {
    std::vector<std::string> releases;
    for (const sim::ServiceCall& call : host_->calls()) {
      if (call.service.find("Unlock") != std::string::npos) releases.push_back(call.service);
    }
    return releases;
  }
};

TEST_F(VolumeInformationTest, NewInstanceReadsZeroFalseAndNil) {
  const ClassDefinition* record = host_->FindClass("VolumeInformationKVX");
  // Pins the size of the property table: a property added or removed has to be reflected here.
  ASSERT_EQ(record->properties.count, 23u);
  for (uint64_t i = 0; i < record->properties.count; ++i) {
    const char* name = record->properties.items[i].name;
    auto value = host_->GetProperty(instance_, name);
    ASSERT_TRUE(value.has_value()) << name;
    std::visit(
        [&](auto v) {
          using V = decltype(v);
          // The held type picks the check: numbers and Booleans must equal their zero value, while
          // the remaining alternatives are handles and must be null.
          if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, bool> ||
                        std::is_same_v<V, double>) {
            EXPECT_EQ(v, V{}) << name;
          } else {
            EXPECT_EQ(v, nullptr) << name;
          }
        },
        *value);
  }
}

// Each slot gets a different value, so a getter reading a neighbour's slot shows up. 1000000000001
// does not fit in 32 bits, and -2 and INT64_MIN would change if a getter narrowed the value or
// dropped its sign.
TEST_F(VolumeInformationTest, SizeGettersReadTheirOwnSlots) {
  Data().total_bytes = 1000000000001;
  Data().free_bytes = -2;
  Data().total_blocks = 3;
  Data().free_blocks = INT64_MIN;
  Data().file_count = 5;
  EXPECT_EQ(std::get<int64_t>(*host_->GetProperty(instance_, "Totalbytes")), 1000000000001);
  EXPECT_EQ(std::get<int64_t>(*host_->GetProperty(instance_, "Freebytes")), -2);
  EXPECT_EQ(std::get<int64_t>(*host_->GetProperty(instance_, "Totalblocks")), 3);
  EXPECT_EQ(std::get<int64_t>(*host_->GetProperty(instance_, "Freeblocks")), INT64_MIN);
  EXPECT_EQ(std::get<int64_t>(*host_->GetProperty(instance_, "FileCount")), 5);
}

TEST_F(VolumeInformationTest, EveryPropertyIsReadOnly) {
  for (const char* name : {"FileCount", "Totalbytes", "Name", "Root", "LimitedInformation"}) {
    EXPECT_FALSE(host_->SetProperty(instance_, name, int64_t{1})) << name;
  }
}

TEST_F(VolumeInformationTest, ConstructorMethodDoesNothing) {
  auto constructor = reinterpret_cast<void (*)(HostObject)>(
      host_->MethodFunction("VolumeInformationKVX", "Constructor"));
  ASSERT_NE(constructor, nullptr);
  // Taken after the lookup and just before the call, so the comparison below covers the
  // constructor alone.
  const size_t calls_before = host_->calls().size();
  constructor(instance_);
  EXPECT_EQ(Data().file_count, 0);
  EXPECT_EQ(host_->calls().size(), calls_before);
}

TEST_F(VolumeInformationTest, DestructorWithNothingHeldReleasesNothing) {
  Destroy();
  EXPECT_TRUE(Releases().empty());
}

TEST_F(VolumeInformationTest, DestructorGivesBackNameRootAndFsRefInThatOrder) {
  HostString name = host_->NewString("Macintosh HD", kREALTextEncodingUTF8);
  HostObject root = host_->NewInstance("FolderItem");
  HostObject fs_ref = host_->NewInstance("MemoryBlock");
  // Stored as the plug-in stores them: the references now belong to the instance.
  host_->HandOver(name);
  host_->HandOver(root);
  host_->HandOver(fs_ref);
  // Three distinct handles, so the checks below can tell which field each release came from.
  Data().name = name;
  Data().root = root;
  Data().root_fs_ref = fs_ref;

  Destroy();
  std::vector<sim::ServiceCall> releases;
  for (const sim::ServiceCall& call : host_->calls()) {
    if (call.service.find("Unlock") != std::string::npos) releases.push_back(call);
  }
  ASSERT_EQ(releases.size(), 3u);
  EXPECT_EQ(releases[0].service, "REALUnlockString");
  EXPECT_EQ(releases[0].handle, name);
  EXPECT_EQ(releases[1].service, "REALUnlockObject");
  EXPECT_EQ(releases[1].handle, root);
  EXPECT_EQ(releases[2].service, "REALUnlockObject");
  EXPECT_EQ(releases[2].handle, fs_ref);
  // The cleared fields are what makes another run of the destructor harmless.
  EXPECT_EQ(Data().name, nullptr);
  EXPECT_EQ(Data().root, nullptr);
  EXPECT_EQ(Data().root_fs_ref, nullptr);

  Destroy();  // a second run finds nothing left to release
  EXPECT_EQ(Releases().size(), 3u);
}

// Here the destructor is reached through the host's own release instead of a direct call. The
// root_fs_ref field stays null, so two releases are expected, not three.
TEST_F(VolumeInformationTest, HostReleasingTheInstanceRunsTheDestructor) {
  Data().name = host_->NewString("Volume", kREALTextEncodingUTF8);
  Data().root = host_->NewInstance("FolderItem");
  host_->HandOver(Data().name);
  host_->HandOver(Data().root);
  host_->Release(instance_);
  // The test's reference is spent, so the pointer must not be used again.
  instance_ = nullptr;
  EXPECT_EQ(Releases(), (std::vector<std::string>{"REALUnlockString", "REALUnlockObject"}));
}

// With neither unlock service available, the destructor must still null the field, and it is
// expected to have looked up the string service exactly once.
TEST_F(VolumeInformationTest, HostWithoutUnlockServicesStillClearsTheHandles) {
  sim::HostConfig config;
  config.missing = {"REALUnlockString", "REALUnlockObject"};
  Reload(config);
  HostString name = host_->NewString("Volume", kREALTextEncodingUTF8);
  Data().name = name;
  Destroy();
  EXPECT_EQ(Data().name, nullptr);
  EXPECT_EQ(host_->ResolverCalls("REALUnlockString"), 1);
  // The string was never handed over and no unlock took place, so the test gives back its own
  // reference.
  host_->ReleaseString(name);
}

}  // namespace
}  // namespace qel
