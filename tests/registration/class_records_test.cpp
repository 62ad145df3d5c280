/*
 * Compares what a host receives for the three classes with one text of their stored records. The
 * host's registrations are described as text, cut down to the classes and matched against that
 * text once its size markers are resolved for the build. Hosts from 2020.02 on must match it as it
 * stands, while for a host just below, the expected flags are replaced in the text first. The last
 * test walks the received records field by field and checks that the words belonging to the host
 * are unset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>

#include "support/loaded_plugin.h"

namespace qel {
namespace {

// The three classes as a host from 2020.02 on receives them: the stored values. A size or offset
// written {A/B} is A where the host's word is 8 bytes and B where it is 4.
constexpr const char* kClassesByWord = R"(class WakeNotifierKVX
  version 13, data size {160/96}, flags 0x308, constructor yes, destructor yes
  property Valid as boolean, flags 0x30a, getter standard, setter none, parameter {128/72}
  property LastSleepTime as double, flags 0x30a, getter function, setter function, parameter 0
  property LastWakeTime as double, flags 0x30a, getter function, setter function, parameter 0
  property SleepCount as integer, flags 0x30a, getter standard, setter none, parameter {104/60}
  property WakeCount as integer, flags 0x30a, getter standard, setter none, parameter {120/68}
  property HadSleeped as boolean, flags 0x30a, getter standard, setter standard, parameter {96/56}
  property DisableSleep as boolean, flags 0x30a, getter standard, setter standard, parameter {112/64}
  property SleepEventCount as integer, flags 0x30a, getter standard, setter standard, parameter {136/76}
  property CallEvents as boolean, flags 0x30a, getter standard, setter standard, parameter {144/80}
  event SleepRequest as boolean
  event SleepDemand
  event WakeUp
  event SleepRevoke
class FinderSelectionKVX
  version 13, data size {48/32}, flags 0x0, constructor yes, destructor yes
  property LastError as Integer, flags 0x0, getter standard, setter standard, parameter 0
  method GetSelection, flags 0x0
  method CountItems as integer, flags 0x0
  method Item(index as integer) as folderitem, flags 0x0
class VolumeInformationKVX
  version 13, data size {192/112}, flags 0x4, constructor no, destructor yes
  property FileCount as Integer, flags 0x6, getter standard, setter none, parameter 32
  property FolderCount as Integer, flags 0x6, getter standard, setter none, parameter {40/36}
  property Totalbytes as Int64, flags 0x6, getter function, setter none, parameter 0
  property Freebytes as Int64, flags 0x6, getter function, setter none, parameter 0
  property Blocksize as Integer, flags 0x6, getter standard, setter none, parameter {48/40}
  property Totalblocks as Int64, flags 0x6, getter function, setter none, parameter 0
  property Freeblocks as Int64, flags 0x6, getter function, setter none, parameter 0
  property NextAllocation as Integer, flags 0x6, getter standard, setter none, parameter {56/44}
  property ResourceForkClumpSize as Integer, flags 0x6, getter standard, setter none, parameter {64/48}
  property DataForkClumpSize as Integer, flags 0x6, getter standard, setter none, parameter {72/52}
  property NextCatalogID as Integer, flags 0x6, getter standard, setter none, parameter {80/56}
  property DefaultVolume as Boolean, flags 0x6, getter standard, setter none, parameter {104/68}
  property FileSystemID as Integer, flags 0x6, getter standard, setter none, parameter {96/64}
  property FilesOpen as Boolean, flags 0x6, getter standard, setter none, parameter {88/60}
  property Signature as Integer, flags 0x6, getter standard, setter none, parameter {112/72}
  property HardwareLocked as Boolean, flags 0x6, getter standard, setter none, parameter {120/76}
  property DriveNumber as Integer, flags 0x6, getter standard, setter none, parameter {128/80}
  property SoftwareLocked as Boolean, flags 0x6, getter standard, setter none, parameter {136/84}
  property DriverRefNum as Integer, flags 0x6, getter standard, setter none, parameter {144/88}
  property Root as FolderItem, flags 0x6, getter standard, setter none, parameter {152/92}
  property RootFSRef as MemoryBlock, flags 0x6, getter standard, setter none, parameter {176/104}
  property Name as String, flags 0x6, getter standard, setter none, parameter {160/96}
  property LimitedInformation as Boolean, flags 0x6, getter standard, setter none, parameter {168/100}
  method Constructor, flags 0x84
)";

// kClassesByWord with this build's side of each {A/B}.
std::string ClassesOnNewHost() {
  std::string text = kClassesByWord;
  // The search resumes where the last marker began. The text put there holds digits and no brace,
  // so the loop moves on to the next marker and ends when none is left.
  for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
    const size_t slash = text.find('/', open);
    const size_t close = text.find('}', slash);
    // For {160/96} an 8 byte word takes the 160 between brace and slash, and a 4 byte word takes
    // the 96 between slash and closing brace. A marker therefore needs both sides, even where one
    // class has many fields.
    const std::string side = sizeof(HostWord) == 8 ? text.substr(open + 1, slash - open - 1)
                                                   : text.substr(slash + 1, close - slash - 1);
    // The length covers both braces as well, 8 characters for {160/96}, so just the chosen number
    // remains.
    text.replace(open, close + 1 - open, side);
  }
  return text;
}

// The description of the three classes alone, without what follows them.
std::string Classes(const sim::SimHost& host) {
  const std::string all = sim::DescribeRegistrations(host);
  // Adding 1 keeps the newline that ends the last class line, because the expected text ends with
  // one too. If no module line follows, npos + 1 wraps to 0 and the result is empty, so the hosts
  // compared here have to be ones that register modules.
  return all.substr(0, all.find("\nmodule ") + 1);
}

TEST(ClassRecordsTest, NewHostReceivesTheStoredRecords) {
  // The first version that keeps the stored flags and a much later one must receive the same text.
  for (double version : {2020.02, 2024.0}) {
    auto host = testing::LoadPlugin(sim::HostOfVersion(version));
    EXPECT_EQ(Classes(*host), ClassesOnNewHost()) << version;
  }
}

// Before 2020.02 only the wake notifier's 0x308 and 0x30a change, to 0x4 and 0x6.
TEST(ClassRecordsTest, OldHostReceivesTheWakeNotifierRewritten) {
  // The version sits just under 2020.02, so this test and the one above hold the boundary from
  // both sides.
  auto host = testing::LoadPlugin(sim::HostOfVersion(2020.0199));
  std::string expected = ClassesOnNewHost();
  // The other two classes use 0x0, 0x4, 0x6 and 0x84, so a replacement over the whole text touches
  // the wake notifier alone. The order of the pairs does not matter, as neither replacement
  // contains the other's search text.
  for (const auto& [stored, adapted] :
       {std::pair{"flags 0x308", "flags 0x4"}, std::pair{"flags 0x30a", "flags 0x6"}}) {
    // Searching again from the same position is enough, since the shorter text written there no
    // longer matches.
    for (size_t at = expected.find(stored); at != std::string::npos;
         at = expected.find(stored, at)) {
      expected.replace(at, std::strlen(stored), adapted);
    }
  }
  EXPECT_EQ(Classes(*host), expected);
}

TEST(ClassRecordsTest, NoHostWordIsWritten) {
  auto host = testing::LoadPlugin();
  for (const sim::Registration& r : host->registrations()) {
    const auto* registered = std::get_if<sim::ClassRegistration>(&r);
    // Modules are registered as well, but these checks concern class records, so other kinds of
    // registration are passed over.
    if (registered == nullptr) continue;
    const sim::ClassRecord& cls = registered->cls;
    EXPECT_TRUE(cls.host_words_set.empty()) << cls.name;
    EXPECT_FALSE(cls.super_name.has_value()) << cls.name;
    for (const auto& p : cls.properties) {
      EXPECT_TRUE(p.host_words_zero) << p.name;
      EXPECT_FALSE(p.has_group) << p.name;
      EXPECT_TRUE(p.attributes.empty()) << p.name;
    }
    for (const auto& e : cls.events) EXPECT_TRUE(e.host_words_zero) << e.declaration;
    for (const auto& m : cls.methods) {
      // Methods differ from properties here: each one must carry a function, and a setter is not
      // expected even though the record has room for one.
      EXPECT_TRUE(m.has_function) << m.declaration;
      EXPECT_FALSE(m.has_setter) << m.declaration;
      // Joining the two words with a bitwise or is zero just when both are zero.
      EXPECT_EQ(m.attributes[0] | m.attributes[1], 0u) << m.declaration;
    }
  }
}

}  // namespace
}  // namespace qel
