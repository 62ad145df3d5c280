// Sixteen threads build host strings of every kind at once and read them back, while switching
// Debugging on and off: each answer is the one a single thread gets, every debugger line arrives
// whole, and the host holds nothing at the end. On an old host and on one that builds with an
// encoding, whose paths differ.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "diagnostics/debug_log.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"
#include "support/many_threads.h"
#include "support/text_bytes.h"
#include "text/host_string_build.h"
#include "text/rb_text.h"

namespace qel {
namespace {

using testing::Utf16Bytes;
using testing::Utf32Bytes;

constexpr int kRounds = 40;

// Text the plug-in holds, in the encoding it is held in.
struct Source {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
};

const std::vector<Source>& Sources() {
  static const auto* sources = new std::vector<Source>{
      {"ascii", "plain text", kREALTextEncodingASCII},
      {"not ascii tagged ascii", "caf\xE9", kREALTextEncodingASCII},
      {"macroman", "caf\x8E", kREALTextEncodingMacRoman},
      {"latin1", "caf\xE9", kREALTextEncodingISOLatin1},
      {"windows-latin1", "\x80 caf\xE9", kREALTextEncodingWindowsLatin1},
      {"windows-latin1 pure ascii", "cafe", kREALTextEncodingWindowsLatin1},
      {"unknown", "caf\xE9", kREALTextEncodingUnknown},
      {"utf8", "caf\xC3\xA9 \xD0\xB4\xD0\xB0 \xF0\x9F\x98\x80", kREALTextEncodingUTF8},
      {"utf8 cut short", "a\xC3(b", kREALTextEncodingUTF8},
      {"utf16", Utf16Bytes(u"caf\u00E9 \U0001F600"), kREALTextEncodingUTF16},
      {"utf32 staged on the stack", Utf32Bytes(U"caf\u00E9 \U0001F600"), kREALTextEncodingUTF32},
      {"utf32 staged in a block", Utf32Bytes(std::u32string(300, U'\U0001F600')),
       kREALTextEncodingUTF32},
      {"an encoding no host names", "abc", 0x0999},
  };
  return *sources;
}

// A built string as a line to compare: its bytes and encoding, and its text as the plug-in reads
// it back; the string goes back to the host.
std::string Answer(sim::SimHost& host, HostString s) {
  if (s == nullptr) return "nil";
  std::string answer = host.BytesOf(s) + " tagged " + std::to_string(host.EncodingOf(s));
  {
    rbText text(s);
    const uint16_t* units = text.DataUTF16();
    answer += " reads " + std::to_string(text.LengthUTF16()) + " units:";
    for (int64_t i = 0; i < text.LengthUTF16(); ++i) answer += " " + std::to_string(units[i]);
    if (text.StoppedShortUTF16()) answer += " stopped short";
  }
  host.ReleaseString(s);
  return answer;
}

struct Build {
  std::string name;
  std::function<HostString(sim::SimHost&)> make;
};

// Every way the plug-in builds a host string, from every source; and each source as a host
// string the plug-in only reads.
std::vector<Build> EveryBuild() {
  std::vector<Build> builds;
  for (const Source& source : Sources()) {
    builds.push_back({std::string("built from ") + source.name, [&source](sim::SimHost&) {
                        return REALBuildUnicodeString(source.bytes.data(),
                                                      static_cast<int64_t>(source.bytes.size()),
                                                      source.encoding);
                      }});
    if (source.bytes.find('\0') == std::string::npos) {
      builds.push_back(
          {std::string("zero-terminated from ") + source.name,
           [&source](sim::SimHost&) { return CString2RB(source.bytes.c_str(), source.encoding); }});
    }
    if (source.encoding == kREALTextEncodingUTF16) {
      builds.push_back(
          {std::string("zero-terminated UTF-16 from ") + source.name, [&source](sim::SimHost&) {
             std::vector<uint16_t> units = testing::Utf16Units(source.bytes);
             units.push_back(0);
             return UTF16ZToHostString(units.data());
           }});
    }
    builds.push_back({std::string("the host's ") + source.name, [&source](sim::SimHost& host) {
                        HostString s = host.NewString(source.bytes, source.encoding);
                        host.HandOver(s);  // Answer gives it back as a built one
                        return s;
                      }});
  }
  return builds;
}

struct HostRow {
  const char* name;
  double version;
};

class ManyThreadsTextTest : public ::testing::TestWithParam<HostRow> {};

TEST_P(ManyThreadsTextTest, EveryAnswerIsTheOneThreadAnswerAndEveryLineArrivesWhole) {
  sim::HostConfig config = sim::HostOfVersion(GetParam().version);
  config.thread_safe = true;
  config.record_calls = false;
  const std::vector<Build> builds = EveryBuild();

  // One thread first, debugging on: the answers and the lines there are.
  std::vector<std::string> expected;
  std::set<std::string> whole_lines;
  {
    testing::InProcessPlugin reference(config);
    SetDebugging(1);
    for (const Build& build : builds) {
      expected.push_back(Answer(reference.host(), build.make(reference.host())));
    }
    whole_lines.insert(reference.host().debug_lines().begin(),
                       reference.host().debug_lines().end());
  }
  ASSERT_FALSE(whole_lines.empty()) << "no build wrote a debugger line";

  // Then all threads at once, the services bound afresh as they come.
  testing::InProcessPlugin plugin(config);
  sim::SimHost& host = plugin.host();
  const std::vector<std::string> wrong =
      testing::OnThreadsAtOnce([&](int thread, std::vector<std::string>* found) {
        const size_t n = builds.size();
        for (int round = 0; round < kRounds; ++round) {
          for (size_t k = 0; k < n; ++k) {
            const size_t i = (k + static_cast<size_t>(thread) * 5) % n;
            if (k % 3 == 0) SetDebugging(static_cast<uint8_t>((thread + k) % 2));
            const std::string answer = Answer(host, builds[i].make(host));
            if (answer != expected[i] && found->size() < 8) {
              found->push_back(builds[i].name + ": " + answer + ", not " + expected[i]);
            }
          }
        }
      });
  SetDebugging(0);
  for (const std::string& line : wrong) ADD_FAILURE() << line;
  for (const std::string& line : host.debug_lines()) {
    EXPECT_EQ(whole_lines.count(line), 1u) << "a line not whole: " << line;
  }
  EXPECT_TRUE(host.raised().empty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, ManyThreadsTextTest,
                         ::testing::Values(HostRow{"BuildingThenTagging", 2012.0},
                                           HostRow{"BuildingWithEncoding", 2021.03}),
                         testing::CaseName());

}  // namespace
}  // namespace qel
