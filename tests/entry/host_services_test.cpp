/*
 * Checks the wrappers through which the plug-in reaches the host's services. A wrapper looks its
 * service up by name through the host's resolver on first use and keeps what it found; if nothing
 * is found it returns a neutral answer and looks again next time. Services that take or hand over
 * a reference also depend on the matching release service. The simulated host counts lookups and
 * calls separately, which lets the tests tell a kept binding from a repeated search.
 */
#include "entry/host_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/in_process_plugin.h"

namespace qel {
namespace {

using testing::InProcessPlugin;

TEST(HostServicesTest, BindsOnFirstUseAndKeepsTheService) {
  InProcessPlugin plugin;
  sim::SimHost& host = plugin.host();
  HostString s = host.NewString("abc", kREALTextEncodingUTF8);
  EXPECT_EQ(host.ResolverCalls("REALGetStringEncoding"), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(REALGetStringEncoding(s), kREALTextEncodingUTF8);
  // Three calls but one lookup: the binding found by the first call serves the other two.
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

  for (int i = 0; i < 3; ++i) EXPECT_EQ(REALGetStringEncoding(s), kEncodingNotGiven);
  // A failed lookup is not remembered, so three calls make three lookups, against one when the
  // service exists.
  EXPECT_EQ(host.ResolverCalls("REALGetStringEncoding"), 3);

  StringData record;
  // A nonzero fill makes even a clearing of the record visible; a failed call must leave the
  // caller's record as it was.
  std::memset(&record, 0xCD, sizeof record);
  const StringData before = record;
  EXPECT_FALSE(PluginGetStringData(s, kREALTextEncodingUTF8, &record));
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

  EXPECT_EQ(PluginNewInstance("RuntimeException"), nullptr);
  EXPECT_EQ(REALpathFromFolderItem(host.NewInstance("FolderItem")), nullptr);
  // Strings and instances made directly by the simulated host are not recorded here, so an empty
  // list means that no wrapper reached a service.
  EXPECT_TRUE(host.calls().empty());
}

TEST(HostServicesTest, NullResolverCountsAsMissingService) {
  sim::HostConfig config;
  config.null_resolver = true;
  InProcessPlugin plugin(config);
  HostString s = plugin.host().NewString("abc", kREALTextEncodingUTF8);
  EXPECT_EQ(REALGetStringEncoding(s), kEncodingNotGiven);
  EXPECT_EQ(PluginNewInstance("RuntimeException"), nullptr);
  REALUnlockString(s);
  EXPECT_EQ(CStringOfHostString(s, nullptr), nullptr);
  EXPECT_TRUE(plugin.host().calls().empty());
  // The unlock above had no service to call, so the count stays at the 1 the string was made with.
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
    // A lock that was taken adds one to the reference the test already has, giving 2; a refused
    // one must leave 1. Strings and objects are judged apart, so a missing string service does not
    // stop object locks.
    EXPECT_EQ(host.RefCount(s), row.string_locked ? 2 : 1);
    EXPECT_EQ(host.RefCount(o), row.object_locked ? 2 : 1);
    if (row.string_locked) REALUnlockString(s);
    if (row.object_locked) REALUnlockObject(o);
  }
}

// A new reference the host could not take back would stay for good: while the host lacks the
// service that gives it back, the services that hand one over answer as missing, unasked.
TEST(HostServicesTest, HandsOverNothingTheHostCouldNotTakeBack) {
  const struct {
    const char* missing;
    std::function<void(sim::SimHost&)> ask;
  } kRows[] = {
      {"REALUnlockString",
       [](sim::SimHost& host) {
         EXPECT_EQ(REALBuildString("abc", 3), nullptr);
         EXPECT_EQ(REALBuildStringWithEncoding("abc", 3, kREALTextEncodingUTF8), nullptr);
         HostString s = host.NewString("abc", kREALTextEncodingUTF8);
         EXPECT_EQ(REALConvertString(s, kREALTextEncodingUTF16), nullptr);
         EXPECT_EQ(REALpathFromFolderItem(host.NewFolderItem("/tmp/a", kREALTextEncodingUTF8)),
                   nullptr);
       }},
      {"REALUnlockObject",
       [](sim::SimHost&) { EXPECT_EQ(PluginNewInstance("RuntimeException"), nullptr); }},
      {"PluginDisposeStringData",
       [](sim::SimHost& host) {
         StringData record = {};
         EXPECT_FALSE(PluginGetStringData(host.NewString("abc", kREALTextEncodingUTF8),
                                          kREALTextEncodingUTF8, &record));
       }},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.missing);
    sim::HostConfig config;
    config.missing = {row.missing};
    InProcessPlugin plugin(config);
    row.ask(plugin.host());
    EXPECT_TRUE(plugin.host().calls().empty());
  }
}

// Only the lowest byte of a Boolean answer counts.
TEST(HostServicesTest, BooleanAnswerIsItsLowestByte) {
  const struct {
    // What the host returns for a true Boolean. 0x100 is not zero, but its lowest byte is, so it
    // reads as false, while 0xFFFFFFFFFFFFFF01 reads as true. A wrapper that tested the whole word
    // would fail the three rows expected false.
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
    EXPECT_EQ(REALSetPropValueInteger(e, "ErrorNumber", 0), row.expected);
    EXPECT_EQ(REALSetPropValueString(e, "Message", s), row.expected);
  }
}

TEST(CStringOfHostStringTest, NullStringAsksNothingAndLeavesTheSlot) {
  InProcessPlugin plugin;
  // An arbitrary nonzero start, so that a write of 0 to the slot would be noticed.
  uint64_t length = 77;
  EXPECT_EQ(CStringOfHostString(nullptr, &length), nullptr);
  EXPECT_EQ(length, 77u);
  EXPECT_EQ(plugin.host().ResolverCalls("StringGetCString"), 0);
  EXPECT_EQ(plugin.host().ResolverCalls("REALLoadGlobalMethod"), 0);
}

TEST(CStringOfHostStringTest, GivesBytesAndLengthAskingLenBFirst) {
  InProcessPlugin plugin;
  sim::SimHost& host = plugin.host();
  // The explicit length keeps the zero byte inside the string; a length found by searching for the
  // terminator would be 1, not 3.
  HostString s = host.NewString(std::string("a\0b", 3), kREALTextEncodingUTF8);
  for (int i = 0; i < 2; ++i) {
    uint64_t length = 0;
    const char* bytes = CStringOfHostString(s, &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 3), std::string("a\0b", 3));
    EXPECT_EQ(length, 3u);
  }
  EXPECT_EQ(host.ServiceCalls("REALLoadGlobalMethod"), 1);
  EXPECT_EQ(host.ResolverCalls("StringGetCString"), 1);
  std::vector<std::string> order;
  for (const auto& call : host.calls()) order.push_back(call.service);
  // The first round finds LenB through REALLoadGlobalMethod; the second starts at LenB itself,
  // because both bindings were kept.
  EXPECT_EQ(order, (std::vector<std::string>{"REALLoadGlobalMethod", "LenB", "StringGetCString",
                                             "LenB", "StringGetCString"}));
}

TEST(CStringOfHostStringTest, WithoutLengthSlotStillBindsLenB) {
  InProcessPlugin plugin;
  HostString s = plugin.host().NewString("abc", kREALTextEncodingUTF8);
  EXPECT_STREQ(CStringOfHostString(s, nullptr), "abc");
  EXPECT_EQ(plugin.host().ServiceCalls("REALLoadGlobalMethod"), 1);
  // With no slot to fill, LenB is looked up but not called.
  EXPECT_EQ(plugin.host().ServiceCalls("LenB"), 0);
}

// Without LenB the bytes still come and the caller's 0 stays; LenB is sought every time.
TEST(CStringOfHostStringTest, WithoutLenBKeepsCallersZero) {
  // Counts after two rounds. Without REALLoadGlobalMethod the resolver is asked in both rounds and
  // there is nothing to call: 2 and 0. Without LenB the loader is resolved once and kept, but is
  // called again in each round because it found nothing: 1 and 2.
  const struct {
    const char* missing;
    int resolver_asks;  // for REALLoadGlobalMethod
    int load_calls;
  } kRows[] = {{"REALLoadGlobalMethod", 2, 0}, {"LenB", 1, 2}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.missing);
    sim::HostConfig config;
    config.missing = {row.missing};
    InProcessPlugin plugin(config);
    HostString s = plugin.host().NewString("abc", kREALTextEncodingUTF8);
    for (int i = 0; i < 2; ++i) {
      // The slot is left untouched when the length cannot be had, so a caller must set it to 0
      // first to recognize that case.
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
  // The length is still written when the bytes are missing, so a caller must check the pointer and
  // not rely on a nonzero length.
  EXPECT_EQ(CStringOfHostString(s, &length), nullptr);
  EXPECT_EQ(length, 4u);
}

}  // namespace
}  // namespace qel
