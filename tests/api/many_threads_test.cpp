// Sixteen threads call every member of a freshly loaded plug-in at once, folder items in every
// path encoding, while switching Debugging on and off: each answer is the one a single thread
// gets for the same call, every debugger line arrives whole, and nothing is left held.

#include "support/many_threads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "member_player.h"
#include "support/folder_item_paths.h"
#include "support/loaded_plugin.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Enough for the threads' calls to overlap in every member; it ends by itself in seconds.
constexpr int kRounds = 10;

// One call as a user's program makes it, its answer written as a line to compare.
struct Call {
  std::string name;
  std::function<std::string(sim::SimHost&)> make;
};

// A member's answer word as its declaration names it; a string or object goes back to the host.
std::string ReadAnswer(sim::SimHost& host, const std::string& declaration, HostWord word) {
  const std::string type = sim::ResultType(declaration);
  if (type.empty()) return "done";
  if (type == "integer") return std::to_string(static_cast<HostInteger>(word));
  if (type == "string") {
    auto s = reinterpret_cast<HostString>(word);
    if (s == nullptr) return "nil";
    const std::string bytes = "\"" + host.BytesOf(s) + "\"";
    host.ReleaseString(s);
    return bytes;
  }
  auto o = reinterpret_cast<HostObject>(word);
  if (o == nullptr) return "nil";
  host.Release(o);
  return "an object";
}

// The FolderItem extension's methods, as a host that takes modules finds them; a true flag and,
// where there is one, the byref slot follow the folder item.
const char* const kExtensionMethods[] = {
    "KindKVX(extends ref as FolderItem) as String",
    "VolumeInformationKVX(extends ref as FolderItem) as VolumeInformationKVX",
    "FlushVolumeKVX(extends ref as FolderItem) as integer",
    "UnMountVolumeKVX(extends ref as FolderItem, force as boolean = false) as integer",
    "UnMountVolumeKVX(extends ref as FolderItem, force as boolean, byref dissenterPID as integer) "
    "as integer",
    "EjectVolumeKVX(extends ref as FolderItem, force as boolean, byref dissenterPID as integer) as "
    "integer",
};

const char* const kClasses[] = {"WakeNotifierKVX", "FinderSelectionKVX", "VolumeInformationKVX"};

// What a user's program assigns to a property of this type.
sim::PropertyValue AssignedValue(const std::string& type) {
  if (type == "Boolean" || type == "boolean") return true;
  if (type == "Double" || type == "double") return 2.5;
  return int64_t{7};
}

class ManyThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"notes.txt", "README", "archive.tar.gz"}) folder_.Touch(name);
    folder_.Touch(fs::u8path("caf\xC3\xA9.txt"));
    folder_.Touch(fs::u8path("\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.csv"));
  }

  // A fresh copy of the plug-in, started, and none of the services it binds on first use bound.
  static testing::LoadedHost Load() {
    sim::HostConfig config = sim::HostOfVersion(2021.03);
    config.thread_safe = true;
    config.record_calls = false;
    return testing::LoadPlugin(config);
  }

  // Every call, to the members of the plug-in `loaded` started.
  std::vector<Call> EveryCall(const sim::SimHost& loaded) const;

  testing::TemporaryFolder folder_;
};

std::vector<Call> ManyThreadsTest::EveryCall(const sim::SimHost& loaded) const {
  // Folder items: every file, a missing one and an empty path in each encoding that holds them;
  // a UTF-8 path cut short by a malformed sequence; and nil.
  struct Item {
    std::string name;
    std::string bytes;
    TextEncoding tag;
    bool nil = false;
  };
  std::vector<Item> items;
  std::vector<std::string> paths;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path())) {
    paths.push_back(entry.path().u8string());
  }
  paths.push_back((folder_.path() / "missing.txt").u8string());
  paths.emplace_back();
  for (const std::string& utf8 : paths) {
    for (const sim::PathEncoding& encoding : sim::kPathEncodings) {
      std::string bytes;
      if (sim::EncodePath(utf8, encoding.bytes_in, &bytes)) {
        items.push_back({utf8 + " as " + encoding.name, bytes, encoding.tag});
      }
    }
  }
  items.push_back({"cut short", (folder_.path() / "a\xC3(b").u8string(), kREALTextEncodingUTF8});
  items.push_back({"nil", "", kREALTextEncodingUTF8, true});

  std::vector<Call> calls;
  for (const char* declaration : kExtensionMethods) {
    auto member = loaded.FindMember(declaration);
    EXPECT_TRUE(member.has_value()) << declaration;
    if (!member) continue;
    const bool byref = std::string(declaration).find("byref") != std::string::npos;
    const bool flag = std::string(declaration).find("force") != std::string::npos;
    for (const Item& item : items) {
      calls.push_back({std::string(declaration) + " on " + item.name,
                       [=, function = member->function](sim::SimHost& host) {
                         HostObject folder_item =
                             item.nil ? nullptr : host.NewFolderItem(item.bytes, item.tag);
                         HostInteger dissenter = 7;
                         std::vector<HostWord> words = {sim::Word(folder_item)};
                         if (flag) words.push_back(1);
                         if (byref) words.push_back(sim::Word(&dissenter));
                         std::string answer =
                             ReadAnswer(host, declaration, sim::CallWords(function, words));
                         if (byref) answer += ", byref " + std::to_string(dissenter);
                         if (folder_item != nullptr) {
                           if (host.RefCount(folder_item) != 1) answer += ", left locked";
                           host.Release(folder_item);
                         }
                         return answer;
                       }});
    }
  }
  if (auto member = loaded.FindMember("MacCountryCodeKVX as string")) {
    calls.push_back({"MacCountryCodeKVX", [function = member->function](sim::SimHost& host) {
                       return ReadAnswer(host, "MacCountryCodeKVX as string",
                                         sim::CallWords(function, {}));
                     }});
  }
  // A new instance of each class: every property assigned that can be, every one read back,
  // every method called, the instance given back.
  for (const char* class_name : kClasses) {
    const ClassDefinition* cls = loaded.FindClass(class_name);
    EXPECT_NE(cls, nullptr) << class_name;
    if (cls == nullptr) continue;
    calls.push_back({class_name, [class_name, cls](sim::SimHost& host) {
                       HostObject instance = host.NewInstance(class_name);
                       std::string answer;
                       for (uint64_t i = 0; i < cls->properties.count; ++i) {
                         const PropertyDefinition& p = cls->properties.items[i];
                         if (p.setter != nullptr)
                           host.SetProperty(instance, p.name, AssignedValue(p.type));
                       }
                       for (uint64_t i = 0; i < cls->properties.count; ++i) {
                         const PropertyDefinition& p = cls->properties.items[i];
                         auto value = host.GetProperty(instance, p.name);
                         answer += std::string(p.name) + "=" +
                                   (value ? sim::Describe(*value) : "?") + " ";
                       }
                       for (uint64_t i = 0; i < cls->methods.count; ++i) {
                         const MethodDefinition& m = cls->methods.items[i];
                         const HostWord word = sim::CallWords(m.function, {sim::Word(instance), 1});
                         answer += std::string(m.declaration) + ": " +
                                   ReadAnswer(host, m.declaration, word) + " ";
                       }
                       host.Release(instance);
                       return answer;
                     }});
  }
  return calls;
}

TEST_F(ManyThreadsTest, EveryAnswerIsTheOneThreadAnswerAndEveryLineArrivesWhole) {
  // One thread first, debugging on: the answers, the raises a round makes, the lines there are.
  std::vector<std::string> expected;
  size_t raised_a_round = 0;
  std::set<std::string> whole_lines;
  {
    testing::LoadedHost reference = Load();
    ASSERT_TRUE(reference->SetModuleProperty("QelGlobalsKVX", "Debugging", true));
    for (const Call& call : EveryCall(*reference)) expected.push_back(call.make(*reference));
    raised_a_round = reference->raised().size();
    whole_lines.insert(reference->debug_lines().begin(), reference->debug_lines().end());
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_FALSE(whole_lines.empty()) << "no call wrote a debugger line";

  // Then all threads at once on another fresh copy, which binds its services as they come.
  testing::LoadedHost fresh = Load();
  sim::SimHost& host = *fresh;
  const std::vector<Call> calls = EveryCall(host);
  ASSERT_EQ(calls.size(), expected.size());
  const char* const modules[] = {"QelGlobalsKVX", "FolderItemQelExtensionKVX"};
  const std::vector<std::string> wrong =
      testing::OnThreadsAtOnce([&](int thread, std::vector<std::string>* found) {
        const size_t n = calls.size();
        for (int round = 0; round < kRounds; ++round) {
          for (size_t k = 0; k < n; ++k) {
            const size_t i =
                (k + static_cast<size_t>(thread) * 7) % n;  // each thread its own order
            if (k % 5 == 0) {
              host.SetModuleProperty(modules[(k / 5) % 2], "Debugging", (thread + k / 5) % 2 == 0);
            }
            const std::string answer = calls[i].make(host);
            if (answer != expected[i] && found->size() < 8) {
              found->push_back(calls[i].name + ": " + answer + ", not " + expected[i]);
            }
          }
        }
      });
  for (const std::string& line : wrong) ADD_FAILURE() << line;
  EXPECT_EQ(host.raised().size(), raised_a_round * testing::kThreadsAtOnce * kRounds);
  for (const std::string& line : host.debug_lines()) {
    EXPECT_EQ(whole_lines.count(line), 1u) << "a line not whole: " << line;
  }
  EXPECT_TRUE(host.faults().empty());
}

}  // namespace
}  // namespace qel
