/*
 * Feeds lists of archive entry names to CheckLayout and compares the findings and the platform
 * folders it recognizes. Each row of kLayoutCases is one package, mostly with a single departure
 * from the expected tree, so a row shows both what is reported and whether the platform parts are
 * still found. A separate test checks that the table of platforms and the table of emulated ones
 * agree with each other.
 */
#include "package_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "emulated_platforms.h"
#include "support/case_name.h"

namespace qel::sim {
namespace {

struct LayoutCase {
  const char* name;  // letters and digits only: it becomes the test name
  // A trailing slash marks a folder. Folders may also be left out and are then implied by the
  // paths of the files in them.
  std::vector<std::string> entries;
  std::vector<std::string> findings;  // "problem: ..." or "warning: ...", in order
  std::vector<std::string> parts;     // the platform folders found, in the order of kPlatforms
  const char* package = "Qel.xojo_plugin";
};

// Ends in a slash so that rows can append a folder name directly. It must be defined before the
// table, which uses it while being initialized.
const std::string kRes = "Qel/Build Resources/";

// Findings are matched word for word and in order. With two top folders no parts are expected,
// though both hold a Windows library, whereas most other problems leave the sound parts listed. A
// stray entry gets its own finding and no other: "__MACOSX/" does not count as a second top
// folder. A misspelled name costs two findings, one for the folder itself and one for what is then
// absent.
const LayoutCase kLayoutCases[] = {
    {"TwoPartsInPlatformOrder",
     {"Qel/", kRes, kRes + "Linux x86-64/", kRes + "Linux x86-64/libQel.so",
      kRes + "Windows x86-64/", kRes + "Windows x86-64/Qel.dll"},
     {},
     {"Windows x86-64", "Linux x86-64"}},
    {"FoldersImpliedByPaths", {kRes + "Mac Universal/Qel.dylib"}, {}, {"Mac Universal"}},
    {"EmptyPackage", {}, {"problem: the package holds no folder"}, {}},
    {"TwoTopFolders",
     {kRes + "Windows/Qel.dll", "Other/Build Resources/Windows/Qel.dll"},
     {"problem: the package holds 2 folders at the top (Other/, Qel/); it holds one"},
     {}},
    {"FileAtTop",
     {"readme.txt", kRes + "Windows/Qel.dll"},
     {"problem: readme.txt: a file at the top; the package holds one folder and nothing else"},
     {"Windows"}},
    {"TopFolderNamedOtherwise",
     {"Plugin/Build Resources/Windows/Qel.dll"},
     {"warning: Plugin/: the top folder's name differs from the package's, \"Qel\""},
     {"Windows"}},
    {"PackageWithoutSuffix",
     {kRes + "Windows/Qel.dll"},
     {"warning: Qel.zip: the file name does not end in .xojo_plugin, which the IDE looks for"},
     {"Windows"},
     "Qel.zip"},
    {"BuildResourcesMisspelled",
     {"Qel/Build resources/Windows/Qel.dll"},
     {"problem: Qel/Build resources/: not \"Build Resources\" (the names are matched as spelled)",
      "problem: Qel/: holds no \"Build Resources\" folder"},
     {}},
    {"EntryBesideBuildResources",
     {"Qel/Docs/index.html", kRes + "Windows/Qel.dll"},
     {"warning: Qel/Docs/: beside Build Resources, where no part of a plug-in is looked for"},
     {"Windows"}},
    {"PlatformFolderInOtherCase",
     {kRes + "windows x86-64/Qel.dll"},
     {"problem: " + kRes +
          "windows x86-64/: not a platform folder (the names are matched as spelled); did you mean "
          "\"Windows x86-64\"?",
      "problem: " + kRes + ": holds no platform folder"},
     {}},
    {"UnknownPlatformFolder",
     {kRes + "Solaris/Qel.so", kRes + "Windows/Qel.dll"},
     {"problem: " + kRes + "Solaris/: not a platform folder (the names are matched as spelled)"},
     {"Windows"}},
    {"FileDirectlyInBuildResources",
     {kRes + "Qel.dll", kRes + "Windows/Qel.dll"},
     {"problem: " + kRes +
      "Qel.dll: a file directly in Build Resources; each library goes in its platform's folder"},
     {"Windows"}},
    {"EmptyPlatformFolder",
     {kRes + "Windows/", kRes + "Linux X86/libQel.so"},
     {"problem: " + kRes + "Windows/: holds no library"},
     {"Linux X86"}},
    {"FolderInsidePlatformFolder",
     {kRes + "Linux ARM/libQel.so", kRes + "Linux ARM/debug/libQel.so.debug"},
     {"problem: " + kRes +
      "Linux ARM/debug/: a folder inside a platform folder, which holds one library and nothing "
      "else"},
     {"Linux ARM"}},
    {"StrayEntriesLeftOut",
     {"__MACOSX/Qel/._Qel.dylib", kRes + "Mac arm64/Qel.dylib", kRes + "Mac arm64/._Qel.dylib",
      kRes + "Thumbs.db", "Qel/desktop.ini"},
     {"problem: __MACOSX/: a stray entry, left by the macOS Finder's archiver; remove it",
      "problem: " + kRes +
          "Mac arm64/._Qel.dylib: a stray entry, left by the macOS Finder's "
          "archiver; remove it",
      "problem: " + kRes + "Thumbs.db: a stray entry, left by Windows Explorer; remove it",
      "problem: Qel/desktop.ini: a stray entry, left by Windows Explorer; remove it"},
     {"Mac arm64"}},
    {"BackslashesAndEscapes",
     {"Qel\\Build Resources\\Windows\\Qel.dll", "../Qel.dll", "/etc/Qel.dll",
      kRes + "Windows/Qel.dll"},
     {"problem: Qel\\Build Resources\\Windows\\Qel.dll: the name separates folders with "
      "backslashes; tools differ on whether those are folders",
      "problem: ../Qel.dll: the entry would land outside the folder it is unpacked into",
      "problem: /etc/Qel.dll: the entry would land outside the folder it is unpacked into"},
     {"Windows"}},
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class PackageLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PackageLayoutTest, FindsWhatIsWrong) {
  const LayoutCase& c = GetParam();
  const PackageLayout layout = CheckLayout(c.entries, c.package);
  std::vector<std::string> findings;
  for (const Finding& f : layout.findings) {
    // Folding the severity into the text lets one comparison check severity, wording and order
    // together.
    findings.push_back((f.severity == Finding::Severity::kProblem ? "problem: " : "warning: ") +
                       f.text);
  }
  EXPECT_EQ(findings, c.findings);
  std::vector<std::string> parts;
  for (const PackagePart& part : layout.parts) {
    parts.push_back(part.platform->folder);
    // A search backwards from position 0 can match at 0 alone, so this asks whether the entry
    // starts with the prefix: top folder, Build Resources, then the platform's own folder.
    EXPECT_EQ(part.entry.rfind(layout.top + "/Build Resources/" + part.platform->folder + "/", 0),
              0u);
  }
  EXPECT_EQ(parts, c.parts);
}

INSTANTIATE_TEST_SUITE_P(Table, PackageLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         qel::testing::CaseName());

// The checker starts a platform's part under an emulator exactly where it knows the emulator;
// every part it starts has a host.
TEST(EmulatedPlatformsTest, AreThePlatformsStartedUnderAnEmulator) {
  for (const Platform& platform : kPlatforms) {
    // Comparing two truth values checks both directions: an emulated platform without an entry
    // fails, and so does an entry for a platform that is loaded some other way.
    EXPECT_EQ(platform.loader == Loader::kEmulator,
              EmulatedPlatformNamed(platform.folder) != nullptr)
        << platform.folder;
    // A platform that can be started needs both a host build and an architecture; one with
    // Loader::kNone must lack at least one of them.
    EXPECT_EQ(platform.loader != Loader::kNone,
              platform.host_build != nullptr && platform.architecture != nullptr)
        << platform.folder;
  }
  // Covers what the loop above cannot see: an emulator entry whose folder name matches no
  // platform, perhaps through a spelling slip.
  for (const EmulatedPlatform& emulated : kEmulatedPlatforms) {
    EXPECT_NE(PlatformNamed(emulated.folder), nullptr) << emulated.folder;
  }
}

}  // namespace
}  // namespace qel::sim
