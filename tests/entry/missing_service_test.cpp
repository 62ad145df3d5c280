#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "abi/host_service_list.h"
#include "api/shell_says.h"
#include "member_player.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/folder_item_paths.h"
#include "support/loaded_plugin.h"
#include "support/nothing_held.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// What a user's program can call, one column of the matrix each: the FolderItem members first,
// from kUnMount to kKindUnknown.
enum Column : size_t {
  kUnMount,
  kUnMountDissenter,
  kEjectDissenter,
  kFlush,
  kVolumeInformationOfNil,
  kVolumeInformationOfItems,
  kKindOfNil,
  kKindUtf8,  // then one column for each of sim::kPathEncodings, in its order
  kKindUtf16,
  kKindAscii,
  kKindWindowsLatin1,
  kKindUnknown,
  kCountryCode,
  kFinderSelection,
  kWakeNotifier,
  kVolumeInformation,
  kDebugging,
  kColumns,
};

// The head of a column, the member it plays as the plug-in registers it (a FolderItem method by
// its declaration as the extension record stores it, a global method by its declaration, a class
// by its name, a module property by its name), then what a cell of the column tells.
struct ColumnHead {
  const char* head;
  const char* member;
  const char* meaning;
};

constexpr const char* kVolumeInformationMember = "VolumeInformationKVX as VolumeInformationKVX";
constexpr const char* kKindMember = "KindKVX as String";

// Indexed by Column.
const ColumnHead kHeads[] = {
    {"UnMount", "UnMountVolumeKVX(force as boolean = false) as integer",
     "UnMountVolumeKVX(force as boolean = false) as integer, on nil and each item"},
    {"UnMount pid", "UnMountVolumeKVX(force as boolean, byref dissenterPID as integer) as integer",
     "UnMountVolumeKVX(force, byref dissenterPID): answer, then dissenterPID"},
    {"Eject pid", "EjectVolumeKVX(force as boolean, byref dissenterPID as integer) as integer",
     "EjectVolumeKVX(force, byref dissenterPID): answer, then dissenterPID"},
    {"Flush", "FlushVolumeKVX as integer", "FlushVolumeKVX as integer, on nil and each item"},
    {"VolInfo nil", kVolumeInformationMember, "VolumeInformationKVX on nil"},
    {"VolInfo items", kVolumeInformationMember, "VolumeInformationKVX on each item"},
    {"Kind nil", kKindMember, "KindKVX as String on nil"},
    {"Kind utf8", kKindMember, "KindKVX on the items whose path the host keeps in UTF-8"},
    {"Kind utf16", kKindMember, "... in UTF-16"},
    {"Kind ascii", kKindMember, "... in ASCII (the ASCII file only)"},
    {"Kind latin1", kKindMember, "... in Windows Latin 1"},
    {"Kind unknown", kKindMember, "... as bytes of no known encoding (Windows Latin 1 bytes)"},
    {"Country", "MacCountryCodeKVX as string", "MacCountryCodeKVX as string"},
    {"FinderSel", "FinderSelectionKVX",
     "FinderSelectionKVX: CountItems, Item(1), then LastError (set to 5 first)"},
    {"WakeNotifier", "WakeNotifierKVX",
     "WakeNotifierKVX: every property of a new instance, each setter read back"},
    {"VolumeInfo", "VolumeInformationKVX",
     "VolumeInformationKVX: every property of a new instance, after Constructor"},
    {"Debugging", "Debugging",
     "the Debugging module property: as found, then after setting it true"},
};
static_assert(std::size(kHeads) == kColumns);

constexpr const char* kNotRegistered = "\xE2\x80\x94";  // an em dash

// One call's answer, after the argument it was asked with ("" when there is one call).
using Answer = std::pair<std::string, std::string>;
// Each column's answers, in the order asked.
using Answers = std::array<std::vector<Answer>, kColumns>;

// A folder item's path as the host keeps it.
struct ItemPath {
  std::string encoding;
  std::string file;
  std::string bytes;
  TextEncoding tag;
};

constexpr const char* kAsciiFile = "notes.txt";
constexpr const char* kNonAsciiFile = "caf\xC3\xA9.txt";

// The real files every folder item names, each in every encoding that can hold its path.
struct Files {
  testing::TemporaryFolder folder;
  std::vector<ItemPath> by_encoding[std::size(sim::kPathEncodings)];
  Files() {
    for (const char* name : {kAsciiFile, kNonAsciiFile}) {
      const std::string utf8 = folder.Touch(fs::u8path(name)).u8string();
      for (size_t e = 0; e < std::size(sim::kPathEncodings); ++e) {
        const sim::PathEncoding& encoding = sim::kPathEncodings[e];
        std::string bytes;
        if (sim::EncodePath(utf8, encoding.bytes_in, &bytes)) {
          by_encoding[e].push_back({encoding.name, name, bytes, encoding.tag});
        }
      }
    }
  }
};

// One answer when every call got the same one, else each answer after its argument.
std::string Cell(const std::vector<Answer>& answers) {
  const bool same = std::all_of(answers.begin(), answers.end(),
                                [&](const Answer& a) { return a.second == answers[0].second; });
  if (same) return answers.empty() ? "" : answers[0].second;
  std::string cell;
  for (const auto& [argument, answer] : answers) {
    cell += (cell.empty() ? "" : "; ") + argument + ": " + answer;
  }
  return cell;
}

// Plays a user's program against one host: every member, each with every argument.
class Player {
 public:
  Player(sim::SimHost& host, const Files& files) : host_(host), files_(files) {}

  // Every column but Debugging's.
  Answers AskEveryMember() {
    Answers answers;
    AskFolderItemMembers(answers);
    answers[kCountryCode] = {{"", AskCountryCode()}};
    answers[kFinderSelection] = {{"", AskFinderSelection()}};
    answers[kWakeNotifier] = {{"", AskProperties(kHeads[kWakeNotifier].member)}};
    answers[kVolumeInformation] = {{"", AskProperties(kHeads[kVolumeInformation].member)}};
    return answers;
  }

  // As found, then after setting it true; it is switched off again after `while_on`.
  std::string AskDebugging(const std::function<void()>& while_on) {
    const char* const debugging = kHeads[kDebugging].member;
    auto before = host_.GetModuleProperty("QelGlobalsKVX", debugging);
    if (!before) return kNotRegistered;
    EXPECT_TRUE(host_.SetModuleProperty("QelGlobalsKVX", debugging, true));
    auto after = host_.GetModuleProperty("QelGlobalsKVX", debugging);
    while_on();
    EXPECT_TRUE(host_.SetModuleProperty("QelGlobalsKVX", debugging, false));
    return sim::Describe(*before) + ", " + (after ? sim::Describe(*after) : "none");
  }

  // The Message of every exception raised that had one.
  const std::set<std::string>& messages() const { return messages_; }
  // The member results that were strings, each a reference the host handed over and got back.
  int strings_taken() const { return strings_taken_; }

 private:
  // A FolderItem member by its declaration as the extension record stores it, on either route.
  std::optional<sim::SimHost::Member> FolderItemMember(const std::string& stored) const {
    if (auto member = host_.FindMember(stored)) return member;
    return host_.FindMember(testing::ExtendsDeclaration(stored));
  }

  // A member played with these argument words; a string it answers is a reference taken.
  sim::MemberAnswer Play(void* function, const std::string& declaration,
                         const std::vector<HostWord>& words) {
    sim::MemberAnswer answer = sim::PlayMember(host_, function, declaration, words);
    if (auto s = std::get_if<sim::StringAnswer>(&answer.result); s != nullptr && s->bytes) {
      ++strings_taken_;
    }
    return answer;
  }

  // What was answered, then each exception raised; a nil answer goes unsaid then.
  std::string Told(std::string answer, const std::vector<sim::RaisedException>& raised) {
    for (const sim::RaisedException& e : raised) {
      answer = (answer == "nil" ? "" : answer + ", ") + "raised " + e.class_name;
      if (e.message.value_or("").empty()) {
        answer += " (no message)";
      } else {
        messages_.insert(*e.message);
      }
    }
    return answer;
  }
  std::string Told(const sim::MemberAnswer& answer) {
    return Told(sim::Describe(answer.result), answer.raised);
  }

  // `call` on a new folder item of each path, the item given back after each call; each
  // answer after the path's file, and its encoding too where the column mixes encodings.
  void AskOnItems(const std::vector<ItemPath>& paths, bool with_encoding,
                  const std::function<std::string(HostObject)>& call,
                  std::vector<Answer>* answers) {
    for (const ItemPath& path : paths) {
      HostObject item = host_.NewFolderItem(path.bytes, path.tag);
      answers->emplace_back(with_encoding ? path.encoding + " " + path.file : path.file,
                            call(item));
      host_.Release(item);
    }
  }

  // `call` on nil and on a folder item of every path in every encoding.
  std::vector<Answer> AskOnNilAndEveryItem(const std::function<std::string(HostObject)>& call) {
    std::vector<Answer> answers = {{"nil", call(nullptr)}};
    for (const auto& paths : files_.by_encoding) AskOnItems(paths, true, call, &answers);
    return answers;
  }

  void AskFolderItemMembers(Answers& answers) {
    // The member's function, or null after marking its columns as not registered.
    auto member = [&](const char* stored, std::initializer_list<Column> columns) -> void* {
      auto found = FolderItemMember(stored);
      if (!found) {
        for (Column column : columns) answers[column] = {{"", kNotRegistered}};
      }
      return found ? found->function : nullptr;
    };
    const char* const unmount = kHeads[kUnMount].member;
    if (void* fn = member(unmount, {kUnMount})) {
      answers[kUnMount] = AskOnNilAndEveryItem([&](HostObject item) {
        return Told(Play(fn, unmount, {sim::Word(item), 0}));
      });
    }
    for (Column column : {kUnMountDissenter, kEjectDissenter}) {
      const char* const stored = kHeads[column].member;
      if (void* fn = member(stored, {column})) {
        answers[column] = AskOnNilAndEveryItem([&](HostObject item) {
          HostInteger dissenter = 4711;
          const sim::MemberAnswer answer =
              Play(fn, stored, {sim::Word(item), 1, sim::Word(&dissenter)});
          return Told(sim::Describe(answer.result) + ", pid " + Number(dissenter), answer.raised);
        });
      }
    }
    const char* const flush = kHeads[kFlush].member;
    if (void* fn = member(flush, {kFlush})) {
      answers[kFlush] = AskOnNilAndEveryItem(
          [&](HostObject item) { return Told(Play(fn, flush, {sim::Word(item)})); });
    }
    const char* const information = kVolumeInformationMember;
    if (void* fn = member(information, {kVolumeInformationOfNil, kVolumeInformationOfItems})) {
      auto call = [&](HostObject item) { return Told(Play(fn, information, {sim::Word(item)})); };
      answers[kVolumeInformationOfNil] = {{"", call(nullptr)}};
      for (const auto& paths : files_.by_encoding) {
        AskOnItems(paths, true, call, &answers[kVolumeInformationOfItems]);
      }
    }
    const char* const kind = kKindMember;
    if (void* fn = member(kind, {kKindOfNil, kKindUtf8, kKindUtf16, kKindAscii, kKindWindowsLatin1,
                                 kKindUnknown})) {
      auto call = [&](HostObject item) { return Told(Play(fn, kind, {sim::Word(item)})); };
      answers[kKindOfNil] = {{"", call(nullptr)}};
      for (size_t e = 0; e < std::size(files_.by_encoding); ++e) {
        AskOnItems(files_.by_encoding[e], false, call, &answers[kKindUtf8 + e]);
      }
    }
  }

  std::string AskCountryCode() {
    const char* const country_code = kHeads[kCountryCode].member;
    auto member = host_.FindMember(country_code);
    if (!member) return kNotRegistered;
    return Told(Play(member->function, country_code, {}));
  }

  std::string AskFinderSelection() {
    const char* const kClass = kHeads[kFinderSelection].member;
    const char* const get_selection = "GetSelection";
    const char* const count_items = "CountItems as integer";
    const char* const item = "Item(index as integer) as folderitem";
    HostObject selection = host_.NewInstance(kClass);
    if (selection == nullptr) return kNotRegistered;
    void* get = host_.MethodFunction(kClass, get_selection);
    void* count = host_.MethodFunction(kClass, count_items);
    void* first = host_.MethodFunction(kClass, item);
    std::string answer = "a method is missing";
    if (get != nullptr && count != nullptr && first != nullptr) {
      EXPECT_TRUE(host_.SetProperty(selection, "LastError", int64_t{5}));
      const HostWord self = sim::Word(selection);
      const sim::MemberAnswer played[] = {Play(get, get_selection, {self}),
                                          Play(count, count_items, {self}),
                                          Play(first, item, {self, 1})};
      auto last_error = host_.GetProperty(selection, "LastError");
      std::vector<sim::RaisedException> raised;
      for (const sim::MemberAnswer& p : played) {
        raised.insert(raised.end(), p.raised.begin(), p.raised.end());
      }
      answer = Told(sim::Describe(played[1].result) + ", " + sim::Describe(played[2].result) +
                        ", " + (last_error ? sim::Describe(*last_error) : "none"),
                    raised);
    }
    host_.Release(selection);
    return answer;
  }

  // Every property of a new instance, then each one that has a setter, set and read back.
  std::string AskProperties(const char* class_name) {
    const ClassDefinition* record = host_.FindClass(class_name);
    HostObject instance = host_.NewInstance(class_name);
    if (record == nullptr || instance == nullptr) return kNotRegistered;
    for (uint64_t i = 0; i < record->methods.count; ++i) {
      // Constructor: the only method the classes read here have.
      reinterpret_cast<void (*)(HostObject)>(record->methods.items[i].function)(instance);
    }
    std::string differing;
    std::string unkept;
    bool settable = false;
    for (uint64_t i = 0; i < record->properties.count; ++i) {
      const PropertyDefinition& p = record->properties.items[i];
      auto value = host_.GetProperty(instance, p.name);
      const std::string shown = value ? sim::Describe(*value) : "none";
      if (shown != "0" && shown != "false" && shown != "nil") {
        differing += std::string(differing.empty() ? "" : " ") + p.name + "=" + shown;
      }
      if (p.setter == nullptr) continue;
      settable = true;
      const std::string type = p.type;
      const sim::PropertyValue set = type == "boolean"  ? sim::PropertyValue(true)
                                     : type == "double" ? sim::PropertyValue(2.5)
                                                        : sim::PropertyValue(int64_t{42});
      const bool taken = host_.SetProperty(instance, p.name, set);
      auto back = host_.GetProperty(instance, p.name);
      if (!taken || !back || *back != set) unkept += std::string(" ") + p.name;
    }
    host_.Release(instance);
    std::string answer = differing.empty() ? "all 0" : differing;
    if (settable) answer += unkept.empty() ? ", sets kept" : ", not kept:" + unkept;
    return answer;
  }

  static std::string Number(int64_t n) { return std::to_string(n); }

  sim::SimHost& host_;
  const Files& files_;
  std::set<std::string> messages_;
  int strings_taken_ = 0;
};

struct HostAnswers {
  Answers answers;
  std::set<std::string> messages;
  testing::Leftovers leftovers;  // what the host could not take back, all of what it keeps
};

// Loads the plug-in into a host of this configuration and asks every member, with
// Debugging off and, where it can be reached, once more with it on: the same answers. At the
// end the host holds exactly what it cannot take back, and nothing else.
HostAnswers AskHost(const sim::HostConfig& config, const Files& files) {
  testing::LoadedHost host = testing::LoadPlugin(config);
  Player player(*host, files);
  HostAnswers asked;
  asked.answers = player.AskEveryMember();
  auto same_while_debugging = [&] {
    const Answers while_debugging = player.AskEveryMember();
    for (size_t c = 0; c < kColumns; ++c) {
      if (c != kDebugging) {
        EXPECT_EQ(while_debugging[c], asked.answers[c]) << kHeads[c].head << ", while debugging";
      }
    }
  };
  asked.answers[kDebugging] = {{"", player.AskDebugging(same_while_debugging)}};
  asked.messages = player.messages();
  asked.leftovers = testing::CannotTakeBack(*host, player.strings_taken());
  host.get_deleter().allowed = asked.leftovers;
  return asked;
}

struct Route {
  const char* name;
  double host_version;
  bool modules;  // the host takes the extension and the global method as modules
};
const Route kModuleRoute = {"ModuleRoute", 2019.01, true};
const Route kClassExtensionRoute = {"ClassExtensionRoute", 2012.0, false};

// What a missing service changes: in these columns every answer, or only the answers about
// the items of one file, becomes `answer`.
struct Cost {
  std::vector<Column> columns;
  const char* answer;
  const char* file = nullptr;
};

// The columns from `first` to `last`, in their order.
std::vector<Column> ColumnsFrom(Column first, Column last) {
  std::vector<Column> columns;
  for (size_t c = first; c <= last; ++c) columns.push_back(static_cast<Column>(c));
  return columns;
}

const std::vector<Column> kFolderItemMembers = ColumnsFrom(kUnMount, kKindUnknown);
const std::vector<Column> kClasses = {kFinderSelection, kWakeNotifier, kVolumeInformation};
const std::vector<Column> kKindOfItems = ColumnsFrom(kKindUtf8, kKindUnknown);
const std::vector<Column> kOnNil = {kVolumeInformationOfNil, kKindOfNil};
constexpr const char* kRaisedWithoutMessage = "raised NilObjectException (no message)";
constexpr const char* kRaisedNothing = "nil";

// Paths read from the bytes the host stores: UTF-8, ASCII, and the single-byte encodings
// while they hold only ASCII; what needs the host's conversion: UTF-16 and the rest.
const std::vector<Cost> kStoredBytesLost = {
    {{kKindUtf8, kKindAscii, kKindWindowsLatin1, kKindUnknown}, "nil"}};
const std::vector<Cost> kConversionLost = {
    {{kKindUtf16}, "nil"}, {{kKindWindowsLatin1, kKindUnknown}, "nil", kNonAsciiFile}};

struct ServiceRow {
  const char* service;
  std::vector<Cost> costs;            // on either route
  std::vector<Cost> module_costs;     // only on the module route
  std::vector<Cost> extension_costs;  // only on the class-extension route
};

// Every service the plug-in binds (each one abi/host_service_list.h lists) and what a host
// without it costs: every answer not named here is the complete host's. A host without a release
// service (PluginDisposeStringData, REALUnlockString, REALUnlockObject) answers as the complete
// host and keeps what it handed over, which the accounting allows exactly.
const ServiceRow kServiceRows[] = {
    {"PluginRegisterClass", {{kClasses, kNotRegistered}}, {}, {}},
    {"PluginRegisterClassExtension", {}, {}, {{kFolderItemMembers, kNotRegistered}}},
    {"PluginRegisterMethod", {}, {}, {{{kCountryCode}, kNotRegistered}}},
    {"PluginRegisterModule",
     {},
     {{kFolderItemMembers, kNotRegistered}, {{kCountryCode, kDebugging}, kNotRegistered}},
     {}},
    {"REALBuildString", {}, {}, {}},  // only hosts before 2012 build through it
    {"REALBuildStringWithEncoding",
     {{kOnNil, kRaisedWithoutMessage}, {kKindOfItems, "nil"}},
     {},
     {}},
    {"REALConvertString", {{kKindOfItems, "nil"}}, {}, {}},
    {"REALSetStringEncoding", {}, {}, {}},  // as REALBuildString
    // Every path is then left to the host's conversion, which cannot read unknown bytes.
    {"REALGetStringEncoding", {{{kKindUnknown}, "nil"}}, {}, {}},
    {"PluginGetStringData", kConversionLost, {}, {}},
    {"PluginDisposeStringData", {}, {}, {}},
    {"StringGetCString", kStoredBytesLost, {}, {}},
    {"REALLoadGlobalMethod", kStoredBytesLost, {}, {}},  // LenB is found through it
    {"REALLockString", {}, {}, {}},
    {"REALUnlockString", {}, {}, {}},
    {"REALLockObject", {}, {}, {}},
    {"REALUnlockObject", {}, {}, {}},
    {"PluginNewInstance", {{kOnNil, kRaisedNothing}}, {}, {}},
    {"REALSetPropValueString", {{kOnNil, kRaisedWithoutMessage}}, {}, {}},
    {"REALSetPropValueInteger", {}, {}, {}},
    {"RuntimeRaiseException", {{kOnNil, kRaisedNothing}}, {}, {}},
    {"REALpathFromFolderItem", {{kKindOfItems, "nil"}}, {}, {}},
    {"LenB", kStoredBytesLost, {}, {}},
    // Without a version the host gets the class extension: the same answers, no module.
    {"REALGetRBVersion", {}, {{{kDebugging}, kNotRegistered}}, {}},
    {"RegisterPluginVersion", {}, {}, {}},
};

sim::HostConfig Lacking(const Route& route, const char* service) {
  sim::HostConfig config = sim::HostOfVersion(route.host_version);
  if (service != nullptr) config.missing = {service};
  return config;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The complete host's answers with the costs of a missing service applied.
Answers WithCosts(Answers answers, const std::vector<Cost>& costs) {
  for (const Cost& cost : costs) {
    for (Column column : cost.columns) {
      if (std::string(cost.answer) == kNotRegistered) {
        answers[column] = {{"", kNotRegistered}};
        continue;
      }
      for (Answer& answer : answers[column]) {
        if (cost.file == nullptr || EndsWith(answer.first, cost.file)) answer.second = cost.answer;
      }
    }
  }
  return answers;
}

struct MissingCase {
  std::string name;
  const char* service;
  Route route;
  std::vector<Cost> costs;
};
void PrintTo(const MissingCase& row, std::ostream* out) { *out << row.name; }

std::vector<MissingCase> MissingCases() {
  std::vector<MissingCase> cases;
  for (const ServiceRow& row : kServiceRows) {
    for (const Route& route : {kModuleRoute, kClassExtensionRoute}) {
      std::vector<Cost> costs = row.costs;
      const auto& own = route.modules ? row.module_costs : row.extension_costs;
      costs.insert(costs.end(), own.begin(), own.end());
      cases.push_back({std::string(row.service) + "On" + route.name, row.service, route, costs});
    }
  }
  return cases;
}

class MissingServiceTest : public ::testing::TestWithParam<MissingCase> {};

// No crash, nothing left behind (the loaded host's own check), and every answer the complete
// host's but for what the service costs, which is a neutral answer.
TEST_P(MissingServiceTest, EveryMemberAnswersAsTheCompleteHostButForItsCost) {
  const MissingCase& row = GetParam();
  const Files files;
  const HostAnswers complete = AskHost(Lacking(row.route, nullptr), files);
  const HostAnswers lacking = AskHost(Lacking(row.route, row.service), files);
  const Answers expected = WithCosts(complete.answers, row.costs);
  for (size_t c = 0; c < kColumns; ++c) {
    EXPECT_EQ(Cell(lacking.answers[c]), Cell(expected[c])) << kHeads[c].head;
  }
  for (const std::string& message : lacking.messages) {
    EXPECT_EQ(complete.messages.count(message), 1u) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MissingServiceTest, ::testing::ValuesIn(MissingCases()),
                         testing::CaseName());

// A service added to the list is played missing too.
TEST(MissingServiceTableTest, HasARowForEveryListedService) {
  std::set<std::string> rows;
  for (const ServiceRow& row : kServiceRows) rows.insert(row.service);
#define QEL_EXPECT_ROW(name, result, parameters, found) EXPECT_EQ(rows.count(#name), 1u) << #name;
  QEL_HOST_SERVICES(QEL_EXPECT_ROW)
#undef QEL_EXPECT_ROW
}

// A member the plug-in registers, on either route, is played in a column of the matrix.
TEST(MissingServiceTableTest, HasAColumnForEveryRegisteredMember) {
  std::set<std::string> played;
  for (const ColumnHead& column : kHeads) played.insert(column.member);
  for (Column column : kFolderItemMembers) {
    played.insert(testing::ExtendsDeclaration(kHeads[column].member));
  }
  for (const Route& route : {kModuleRoute, kClassExtensionRoute}) {
    SCOPED_TRACE(route.name);
    testing::LoadedHost host = testing::LoadPlugin(Lacking(route, nullptr));
    std::vector<std::string> members;
    for (const sim::Registration& r : host->registrations()) {
      std::visit(
          sim::Overloaded{
              [&](const sim::ClassRegistration& c) { members.push_back(c.cls.name); },
              [&](const sim::ClassExtensionRegistration& e) {
                for (const auto& m : e.cls.methods) members.push_back(m.declaration);
              },
              [&](const sim::MethodRegistration& m) { members.push_back(m.method.declaration); },
              [&](const sim::ModuleRegistration& m) {
                for (const auto& method : m.module.methods) {
                  members.push_back(method.declaration);
                }
                for (const auto& p : m.module.properties) members.push_back(p.name);
              },
          },
          r);
    }
    EXPECT_FALSE(members.empty());
    for (const std::string& member : members) {
      EXPECT_EQ(played.count(member), 1u)
          << member << " has no column: add one to Column and kHeads and play it in Player";
    }
  }
}

// Display width of UTF-8 text: one column for each character.
size_t Width(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

constexpr const char* kLeftHead = "Left behind";

// What the system itself says of the files' type stands in the matrix as this, so that the
// matrix holds what the plug-in decides alone: the words are the desktop's and its language's.
constexpr const char* kSystemTypeName = "<type name>";

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Rows the missing service, columns the members, cells aligned.
std::string Matrix(const Route& route, const std::vector<std::pair<std::string, HostAnswers>>& rows,
                   const std::vector<std::string>& type_names) {
  std::vector<std::vector<std::string>> lines = {{"missing service"}};
  for (const ColumnHead& column : kHeads) lines[0].emplace_back(column.head);
  lines[0].emplace_back(kLeftHead);
  for (const auto& [service, asked] : rows) {
    lines.push_back({service});
    for (const auto& column : asked.answers) {
      std::string cell = Cell(column);
      for (const std::string& name : type_names) {
        cell = Replaced(cell, "\"" + name + "\"", kSystemTypeName);
      }
      lines.back().push_back(cell);
    }
    lines.back().push_back(testing::Describe(asked.leftovers));
  }
  std::vector<size_t> widths(lines[0].size(), 0);
  for (const auto& line : lines) {
    for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], Width(line[c]));
  }
  char title[160];
  std::snprintf(title, sizeof title, "What each missing service costs, %s (host version %g):\n",
                route.name, route.host_version);
  std::string matrix = title;
  for (const auto& cells : lines) {
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c) {
      line += (c == 0 ? "" : " | ") + cells[c] + std::string(widths[c] - Width(cells[c]), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    matrix += line + "\n";
  }
  return matrix;
}

// The matrix for both routes, then what its columns mean.
std::string WhatEachMissingServiceCosts(const Files& files) {
  std::vector<std::string> type_names;
  for (const char* name : {kAsciiFile, kNonAsciiFile}) {
    const std::string said = testing::ShellSays(files.folder.path() / fs::u8path(name));
    if (!said.empty()) type_names.push_back(said);
  }
  std::string text;
  for (const Route& route : {kModuleRoute, kClassExtensionRoute}) {
    std::vector<std::pair<std::string, HostAnswers>> rows;
    rows.emplace_back("(none)", AskHost(Lacking(route, nullptr), files));
    for (const ServiceRow& row : kServiceRows) {
      SCOPED_TRACE(std::string(route.name) + " without " + row.service);
      rows.emplace_back(row.service, AskHost(Lacking(route, row.service), files));
    }
    text += Matrix(route, rows, type_names) + "\n";
  }
  text += std::string("Columns (an item names ") + kAsciiFile + " or " + kNonAsciiFile +
          " in each encoding that can hold its path; " + kSystemTypeName +
          " is what the system itself says of their type):\n";
  auto legend = [&](const std::string& head, const std::string& meaning) {
    text += "  " + head + std::string(head.size() < 13 ? 13 - head.size() : 0, ' ') + " " +
            meaning + "\n";
  };
  for (const ColumnHead& column : kHeads) legend(column.head, column.meaning);
  legend(kLeftHead, "what the host still holds at the end, all of it what it cannot take back");
  return text;
}

// Each line that differs, by its number, as reviewed and as found; the first few.
std::string LinesThatDiffer(const std::string& reviewed, const std::string& found) {
  std::istringstream was(reviewed);
  std::istringstream is(found);
  std::string differences;
  int shown = 0;
  std::string old_line;
  std::string new_line;
  for (int number = 1; shown < 8; ++number) {
    const bool more_old = static_cast<bool>(std::getline(was, old_line));
    const bool more_new = static_cast<bool>(std::getline(is, new_line));
    if (!more_old && !more_new) break;
    if (more_old && more_new && old_line == new_line) continue;
    differences += "line " + std::to_string(number) +
                   "\n  reviewed: " + (more_old ? old_line : "(none)") +
                   "\n  found:    " + (more_new ? new_line : "(none)") + "\n";
    ++shown;
  }
  return differences;
}

// The matrix is what the reviewed file holds, on every system. QEL_UPDATE_GOLDEN=1 in the
// environment writes the file instead, for review in the change that alters the matrix.
TEST(MissingServiceMatrixTest, IsTheReviewedMatrix) {
  const Files files;
  const std::string matrix = WhatEachMissingServiceCosts(files);
  const char* update = std::getenv("QEL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(testing::WriteFileBytes(QEL_MISSING_SERVICE_MATRIX, matrix))
        << "cannot write " << QEL_MISSING_SERVICE_MATRIX;
    std::printf("wrote %s: review its difference before committing it\n",
                QEL_MISSING_SERVICE_MATRIX);
    return;
  }
  const std::optional<std::string> reviewed = testing::FileBytes(QEL_MISSING_SERVICE_MATRIX);
  ASSERT_TRUE(reviewed.has_value())
      << "cannot read " << QEL_MISSING_SERVICE_MATRIX
      << ": run this test with QEL_UPDATE_GOLDEN=1 to write it, then review it";
  const std::string differences = LinesThatDiffer(*reviewed, matrix);
  EXPECT_TRUE(differences.empty())
      << "the matrix differs from " << QEL_MISSING_SERVICE_MATRIX << ":\n"
      << differences
      << "if the change is meant, run this test with QEL_UPDATE_GOLDEN=1 and review the file";
}

}  // namespace
}  // namespace qel
