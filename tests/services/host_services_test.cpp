/*
 * Checks the wrappers around host services against a simulated host in the same process: what they
 * answer, which services they look up and which they call. A test builds an InProcessPlugin, often
 * from a HostConfig that leaves services out, makes its strings and objects through the host,
 * calls the wrappers and then reads the host's counters. The plug-in has to be built before the
 * first wrapper call, because its constructor resets the process-wide state and installs the
 * resolver. Its destructor adds a failure for whatever is still held beyond what Allow named, so a
 * test needs no leak check of its own.
 */
#include "services/host_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "support/in_process_plugin.h"

namespace qel {
namespace {

using testing::InProcessPlugin;

TEST(HostServicesTest, BindsOnFirstUseAndKeepsTheService) {
  InProcessPlugin plugin;
  sim::SimHost& host = plugin.host();
  HostString s = host.NewString("abc", kREALTextEncodingUTF8);
  // Strings made through the host ask the resolver nothing, so the single lookup counted below
  // belongs to the first wrapper call.
  EXPECT_EQ(host.ResolverCalls("REALGetStringEncoding"), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(REALGetStringEncoding(s), kREALTextEncodingUTF8);
  EXPECT_EQ(host.ResolverCalls("REALGetStringEncoding"), 1);
  EXPECT_EQ(host.ServiceCalls("REALGetStringEncoding"), 3);
}

TEST(HostServicesTest, MissingServiceGivesNeutralAnswerAndIsSoughtAgain) {
  sim::HostConfig config;
  config.missing = {"REALGetStringEncoding", "PluginGetStringData", "PluginNewInstance",
                    "REALpathFromFolderItem"};
  InProcessPlugin plugin(config);
  sim::SimHost& host = plugin.host();
  HostString s = host.NewString("abc", kREALTextEncodingUTF8);

  // A failed lookup is not remembered: three calls ask three times, where a service that was found
  // is asked for once.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(REALGetStringEncoding(s), kEncodingNotGiven);
  EXPECT_EQ(host.ResolverCalls("REALGetStringEncoding"), 3);

  StringData record;
  // The pattern makes a stray write visible: the failing call has to leave the record as the
  // caller had it, not cleared.
  std::memset(&record, 0xCD, sizeof record);
  const StringData before = record;
  EXPECT_FALSE(PluginGetStringData(s, kREALTextEncodingUTF8, &record));
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

  EXPECT_EQ(PluginNewInstance("RuntimeException"), nullptr);
  EXPECT_EQ(REALpathFromFolderItem(host.NewInstance("FolderItem")), nullptr);
  // The host records service calls apart from lookups, so this holds although the resolver was
  // asked for each name above.
  EXPECT_TRUE(host.calls().empty());
}

TEST(HostServicesTest, NullResolverCountsAsMissingService) {
  sim::HostConfig config;
  // With this set the plug-in gets no resolver at all, while `missing` gives it one that does not
  // find the listed names.
  config.null_resolver = true;
  InProcessPlugin plugin(config);
  HostString s = plugin.host().NewString("abc", kREALTextEncodingUTF8);
  EXPECT_EQ(REALGetStringEncoding(s), kEncodingNotGiven);
  EXPECT_EQ(PluginNewInstance("RuntimeException"), nullptr);
  // An unlock that cannot be bound has to do nothing; the count of 1 checked at the end is the
  // reference from NewString.
  REALUnlockString(s);
  EXPECT_EQ(CStringOfHostString(s, nullptr), nullptr);
  EXPECT_TRUE(plugin.host().calls().empty());
  EXPECT_EQ(plugin.host().RefCount(s), 1);
}

// A lock the host could not take back would stay for good, and an unlock after no lock would
// release the caller's reference: a lock is taken only where both services can be had.
TEST(HostServicesTest, LocksOnlyWhereTheHostCanAlsoUnlock) {
  const struct {
    const char* missing;
    bool string_locked;
    bool object_locked;
  } kRows[] = {
      {"", true, true},
      {"REALLockString", false, true},
      {"REALUnlockString", false, true},
      {"REALLockObject", true, false},
      {"REALUnlockObject", true, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.missing);
    sim::HostConfig config;
    config.missing = {row.missing};
    InProcessPlugin plugin(config);
    sim::SimHost& host = plugin.host();
    HostString s = host.NewString("abc", kREALTextEncodingUTF8);
    HostObject o = host.NewInstance("FolderItem");
    EXPECT_EQ(REALLockString(s), row.string_locked);
    EXPECT_EQ(REALLockObject(o), row.object_locked);
    // NewString gives one reference and a lock adds one, so 2 means locked and 1 means refused. In
    // the REALUnlockString row a lock taken regardless would show here as 2.
    EXPECT_EQ(host.RefCount(s), row.string_locked ? 2 : 1);
    EXPECT_EQ(host.RefCount(o), row.object_locked ? 2 : 1);
    if (row.string_locked) REALUnlockString(s);
    if (row.object_locked) REALUnlockObject(o);
  }
}

// A service that hands something over is called whenever the host has it, also where the
// host lacks the service that would take it back: the host then keeps what it handed over.
TEST(HostServicesTest, HandsOverWhatTheHostCannotTakeBack) {
  // The numbers in `kept` follow the order of Leftovers: exception objects, string references,
  // string data records.
  const struct {
    const char* missing;
    std::function<void(sim::SimHost&)> ask;
    testing::Leftovers kept;
  } kRows[] = {
      {"REALUnlockString",
       [](sim::SimHost& host) {
         // Four strings are handed over in this row, `built`, `tagged`, the converted one and
         // `path`, which gives the 4 in `kept`. The string `s` and the folder item come from the
         // host directly and go back with the test's own references.
         HostString built = REALBuildString("abc", 3);
         EXPECT_EQ(host.BytesOf(built), "abc");
         HostString tagged = REALBuildStringWithEncoding("abc", 3, kREALTextEncodingUTF8);
         EXPECT_EQ(host.EncodingOf(tagged), kREALTextEncodingUTF8);
         HostString s = host.NewString("abc", kREALTextEncodingUTF8);
         EXPECT_EQ(host.EncodingOf(REALConvertString(s, kREALTextEncodingUTF16)),
                   kREALTextEncodingUTF16);
         HostString path =
             REALpathFromFolderItem(host.NewFolderItem("/tmp/a", kREALTextEncodingUTF8));
         EXPECT_EQ(host.BytesOf(path), "/tmp/a");
         for (HostString given : {built, tagged, path}) REALUnlockString(given);  // do nothing
       },
       {0, 4, 0}},
      {"REALUnlockObject",
       [](sim::SimHost& host) {
         HostObject e = PluginNewInstance("RuntimeException");
         EXPECT_NE(e, nullptr);
         RuntimeRaiseException(e);
         REALUnlockObject(e);  // does nothing
         // The reference from PluginNewInstance is still there after the unlock, and it is the one
         // exception object in `kept`.
         EXPECT_EQ(host.RefCount(e), 1);
       },
       {1, 0, 0}},
      {"PluginDisposeStringData",
       [](sim::SimHost& host) {
         StringData record = {};
         // A failed ASSERT leaves only this lambda; the loop below still sets the allowance and
         // goes on to its checks.
         ASSERT_TRUE(PluginGetStringData(host.NewString("abc", kREALTextEncodingUTF8),
                                         kREALTextEncodingUTF8, &record));
         EXPECT_EQ(std::string(static_cast<const char*>(record.data), record.length), "abc");
         PluginDisposeStringData(&record);  // does nothing
       },
       {0, 0, 1}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.missing);
    sim::HostConfig config;
    config.missing = {row.missing};
    InProcessPlugin plugin(config);
    row.ask(plugin.host());
    // This has to come before the plug-in goes out of scope at the end of the pass, where its
    // destructor compares exactly: fewer leftovers than allowed fail as well.
    plugin.Allow(row.kept);
    EXPECT_TRUE(plugin.host().faults().empty());
  }
}

// A service that hands something over is asked for alone, whatever else the host has; only a
// lock asks for the unlock that would take it back as well. What was handed over goes back to
// the host here by the host's own hand, which asks the resolver nothing.
TEST(HostServicesTest, EachWrapperAsksForItsOwnServiceAtFirstUse) {
  using Names = std::map<std::string, int>;
  // `asked` is compared with the resolver's whole record, so a lookup of a further name fails a
  // row just as a missing or repeated one does.
  const struct {
    const char* name;
    std::function<void(sim::SimHost&)> use;
    Names asked;
  } kRows[] = {
      {"REALBuildString",
       [](sim::SimHost& host) {
         // Two calls but one lookup expected: the second call uses the service the first one
         // found.
         for (int i = 0; i < 2; ++i) host.ReleaseString(REALBuildString("abc", 3));
       },
       {{"REALBuildString", 1}}},
      {"REALBuildStringWithEncoding",
       [](sim::SimHost& host) {
         host.ReleaseString(REALBuildStringWithEncoding("abc", 3, kREALTextEncodingUTF8));
       },
       {{"REALBuildStringWithEncoding", 1}}},
      {"REALConvertString",
       [](sim::SimHost& host) {
         HostString s = host.NewString("abc", kREALTextEncodingUTF8);
         host.ReleaseString(REALConvertString(s, kREALTextEncodingUTF16));
       },
       {{"REALConvertString", 1}}},
      {"REALpathFromFolderItem",
       [](sim::SimHost& host) {
         host.ReleaseString(
             REALpathFromFolderItem(host.NewFolderItem("/tmp/a", kREALTextEncodingUTF8)));
       },
       {{"REALpathFromFolderItem", 1}}},
      {"PluginGetStringData",
       [](sim::SimHost& host) {
         StringData record = {};
         HostString s = host.NewString("abc", kREALTextEncodingUTF8);
         EXPECT_TRUE(PluginGetStringData(s, kREALTextEncodingUTF16, &record));
         // The second name in `asked` comes from this call, which looks up its own service;
         // filling the record does not ask for it.
         PluginDisposeStringData(&record);
       },
       {{"PluginGetStringData", 1}, {"PluginDisposeStringData", 1}}},
      {"PluginNewInstance",
       [](sim::SimHost& host) { host.Release(PluginNewInstance("RuntimeException")); },
       {{"PluginNewInstance", 1}}},
      {"REALLockString",
       [](sim::SimHost& host) {
         HostString s = host.NewString("abc", kREALTextEncodingUTF8);
         // The lock has already looked up the unlock, so this unlock finds it bound and its count
         // stays at 1.
         if (REALLockString(s)) REALUnlockString(s);
       },
       {{"REALLockString", 1}, {"REALUnlockString", 1}}},
      {"REALLockObject",
       [](sim::SimHost& host) {
         HostObject o = host.NewInstance("FolderItem");
         if (REALLockObject(o)) REALUnlockObject(o);
       },
       {{"REALLockObject", 1}, {"REALUnlockObject", 1}}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    // A plug-in for each row forgets what earlier rows bound; otherwise a service used before
    // would show no lookup.
    InProcessPlugin plugin;
    row.use(plugin.host());
    EXPECT_EQ(plugin.host().resolver_calls(), row.asked);
  }
}

// Only the lowest byte of a Boolean answer counts.
TEST(HostServicesTest, BooleanAnswerIsItsLowestByte) {
  // `word` is what the host answers for true. 0x80 has its lowest bit clear but its lowest byte is
  // not zero, so it reads as true; 0x100 is not zero as a whole but ends in the byte 0x00, so it
  // reads as false. The longer words fill the higher bytes of 32 and 64 bits, which must not count
  // either.
  const struct {
    uint64_t word;
    bool expected;
  } kRows[] = {
      {0x1, true},
      {0x80, true},
      {0x100, false},
      {0xFFFFFF00, false},
      {0xFFFFFFFFFFFFFF00, false},
      {0xFFFFFFFFFFFFFF01, true},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.word);
    sim::HostConfig config;
    config.true_word = row.word;
    InProcessPlugin plugin(config);
    HostString s = plugin.host().NewString("abc", kREALTextEncodingUTF8);
    StringData record = {};
    EXPECT_EQ(PluginGetStringData(s, kREALTextEncodingUTF8, &record), row.expected);
    PluginDisposeStringData(&record);  // the host filled it, whatever the plug-in read
    HostObject e = plugin.host().NewInstance("RuntimeException");
    // The property setters read their answers by the same rule as the string data call.
    EXPECT_EQ(REALSetPropValueInteger(e, "ErrorNumber", 0), row.expected);
    EXPECT_EQ(REALSetPropValueString(e, "Message", s), row.expected);
  }
}

TEST(CStringOfHostStringTest, NullStringAsksNothingAndLeavesTheSlot) {
  InProcessPlugin plugin;
  // 77 is no length this call could give, so a write to the slot, even of 0, would show.
  uint64_t length = 77;
  EXPECT_EQ(CStringOfHostString(nullptr, &length), nullptr);
  EXPECT_EQ(length, 77u);
  EXPECT_EQ(plugin.host().ResolverCalls("StringGetCString"), 0);
  EXPECT_EQ(plugin.host().ResolverCalls("REALLoadGlobalMethod"), 0);
}

TEST(CStringOfHostStringTest, GivesBytesAndLengthAskingLenBFirst) {
  InProcessPlugin plugin;
  sim::SimHost& host = plugin.host();
  // The size is passed because a string made from the literal alone would end at the zero byte.
  // The length has to come out as 3, where counting up to the first zero would give 1.
  HostString s = host.NewString(std::string("a\0b", 3), kREALTextEncodingUTF8);
  for (int i = 0; i < 2; ++i) {
    uint64_t length = 0;
    const char* bytes = CStringOfHostString(s, &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 3), std::string("a\0b", 3));
    EXPECT_EQ(length, 3u);
  }
  // LenB is not asked of the resolver by name but loaded through REALLoadGlobalMethod, and it is
  // kept once loaded.
  EXPECT_EQ(host.ServiceCalls("REALLoadGlobalMethod"), 1);
  EXPECT_EQ(host.ResolverCalls("StringGetCString"), 1);
  std::vector<std::string> order;
  for (const auto& call : host.calls()) order.push_back(call.service);
  // The first pass loads LenB and then takes length and bytes; the second finds both services
  // bound and makes only those two calls.
  EXPECT_EQ(order, (std::vector<std::string>{"REALLoadGlobalMethod", "LenB", "StringGetCString",
                                             "LenB", "StringGetCString"}));
}

TEST(CStringOfHostStringTest, WithoutLengthSlotStillBindsLenB) {
  InProcessPlugin plugin;
  HostString s = plugin.host().NewString("abc", kREALTextEncodingUTF8);
  EXPECT_STREQ(CStringOfHostString(s, nullptr), "abc");
  // LenB is loaded even though nobody wants the length, but it is not called without a slot to
  // fill.
  EXPECT_EQ(plugin.host().ServiceCalls("REALLoadGlobalMethod"), 1);
  EXPECT_EQ(plugin.host().ServiceCalls("LenB"), 0);
}

// Without LenB the bytes still come and the caller's 0 stays; LenB is sought every time.
TEST(CStringOfHostStringTest, WithoutLenBKeepsCallersZero) {
  const struct {
    const char* missing;
    int resolver_asks;  // for REALLoadGlobalMethod
    int load_calls;
  } kRows[] = {{"REALLoadGlobalMethod", 2, 0}, {"LenB", 1, 2}};
  // Two calls are made in each row. Without the loader the resolver is asked 2 times and there is
  // nothing to call; without LenB the loader is found once and kept, but called 2 times because
  // its failure is not kept.
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.missing);
    sim::HostConfig config;
    config.missing = {row.missing};
    InProcessPlugin plugin(config);
    HostString s = plugin.host().NewString("abc", kREALTextEncodingUTF8);
    for (int i = 0; i < 2; ++i) {
      uint64_t length = 0;
      EXPECT_STREQ(CStringOfHostString(s, &length), "abc");
      EXPECT_EQ(length, 0u);
    }
    EXPECT_EQ(plugin.host().ResolverCalls("REALLoadGlobalMethod"), row.resolver_asks);
    EXPECT_EQ(plugin.host().ServiceCalls("REALLoadGlobalMethod"), row.load_calls);
  }
}

TEST(CStringOfHostStringTest, WithoutStringGetCStringGivesLengthAndNull) {
  sim::HostConfig config;
  config.missing = {"StringGetCString"};
  InProcessPlugin plugin(config);
  HostString s = plugin.host().NewString("abcd", kREALTextEncodingUTF8);
  uint64_t length = 0;
  // The length is written although no bytes come, so a caller has to test the pointer and cannot
  // take a length above 0 as success.
  EXPECT_EQ(CStringOfHostString(s, &length), nullptr);
  EXPECT_EQ(length, 4u);
}

}  // namespace
}  // namespace qel
