/*
 * Judges a plug-in package by its entry names alone, opening none of the files they name.
 * CheckLayout filters the raw entries through Admissible, builds a Tree from what is left, then
 * walks down from the one top folder through Build Resources to the platform folders. Findings go
 * through one Judge into the PackageLayout being built, which also receives a part for each
 * platform folder holding exactly one file. A level that is missing or ambiguous ends the walk,
 * because the levels below it can't be placed; other problems are recorded and the walk goes on.
 */
#include "package_layout.h"

#include <algorithm>
#include <map>
#include <set>

#include "text_helpers.h"

namespace qel::sim {

// clang-format off
const Platform kPlatforms[10] = {
    {"Windows x86-64", BinaryFormat::kPe, {Machine::kX86_64}, 1, "REALPluginMain", Loader::kWine,
     "win64", "amd64"},
    {"Windows", BinaryFormat::kPe, {Machine::kX86}, 1, "REALPluginMain", Loader::kWine,
     "win32", "i386"},
    {"Windows arm64", BinaryFormat::kPe, {Machine::kArm64}, 1, "REALPluginMain", Loader::kNone,
     nullptr, nullptr},
    {"Linux x86-64", BinaryFormat::kElf, {Machine::kX86_64}, 1, "REALPluginMain", Loader::kNative,
     "linux", "amd64"},
    {"Linux X86", BinaryFormat::kElf, {Machine::kX86}, 1, "REALPluginMain", Loader::kNative,
     "linux-x86", "i386"},
    {"Linux ARM", BinaryFormat::kElf, {Machine::kArm}, 1, "REALPluginMain", Loader::kEmulator,
     "linux-arm", "armhf"},
    {"Linux arm64", BinaryFormat::kElf, {Machine::kArm64}, 1, "REALPluginMain", Loader::kEmulator,
     "linux-arm64", "arm64"},
    {"Mac x86-64", BinaryFormat::kMachO, {Machine::kX86_64}, 1, "_REALPluginMain", Loader::kNone,
     nullptr, nullptr},
    {"Mac arm64", BinaryFormat::kMachO, {Machine::kArm64}, 1, "_REALPluginMain", Loader::kNone,
     nullptr, nullptr},
    {"Mac Universal", BinaryFormat::kFatMachO, {Machine::kX86_64, Machine::kArm64}, 2,
     "_REALPluginMain", Loader::kNone, nullptr, nullptr},
};
// clang-format on

const Platform* PlatformNamed(const std::string& folder) {
  // The match is exact, case included. The pointer leads into the static table, so it stays valid
  // for the whole run and can serve as a key by address, as CheckBuildResources uses it.
  for (const Platform& platform : kPlatforms) {
    if (folder == platform.folder) return &platform;
  }
  return nullptr;
}

// Follows the format of the part, not the system the check runs on: a PE library needs a PE host
// even where Wine starts it.
const char* HostName(const Platform& platform) {
  return platform.format == BinaryFormat::kPe ? "qelhost.exe" : "qelhost";
}

// Call only for a platform whose host_build is set: the kLoader::kNone rows carry null there, and
// a std::string can't be built from null.
std::string HostInBuild(const Platform& platform) {
  return std::string(platform.host_build) + "/" + HostName(platform);
}

namespace {

constexpr const char* kBuildResources = "Build Resources";
constexpr const char* kPackageSuffix = ".xojo_plugin";

// Entries that archivers and file browsers leave behind, and where they come from.
struct Stray {
  const char* name;
  const char* maker;
};
const Stray kStrays[] = {
    {"__MACOSX", "the macOS Finder's archiver"},
    {".DS_Store", "the macOS Finder"},
    {"Thumbs.db", "Windows Explorer"},
    {"desktop.ini", "Windows Explorer"},
};

// The table is matched on the whole name, the "._" rule on the start only, so "._icon.png" is a
// stray and "a._b" is not.
const char* StrayMaker(const std::string& name) {
  for (const Stray& stray : kStrays) {
    if (name == stray.name) return stray.maker;
  }
  if (name.rfind("._", 0) == 0) return "the macOS Finder's archiver";  // AppleDouble files
  return nullptr;
}

// A trailing slash adds no empty part, but a leading or doubled one does: "a/b/" gives {"a", "b"},
// "a//b" gives {"a", "", "b"}. An empty path gives no parts.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at < path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

// Counts single-character insertions, deletions and substitutions, keeping one row of the usual
// table. For "ab" and "b" the row starts as 0 1, becomes 1 1 after 'a' and 2 1 after 'b', so the
// distance is 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before the overwrite, since the next column needs this previous-row value as its
      // diagonal.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The name a misspelling most likely meant: the same but for case, or two edits away.
const char* Meant(const std::string& name, const std::vector<const char*>& names) {
  const char* best = nullptr;
  // One more than the largest distance accepted. With the strict comparison below, a tie keeps the
  // earlier candidate. "Mac arm" is 2 away from "Mac arm64" and so finds it; a name 3 away from
  // everything gets null.
  size_t best_distance = 3;
  for (const char* candidate : names) {
    const size_t distance = EditDistance(Lower(name), Lower(candidate));
    if (distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

// The package's entries as a tree of paths: folders end in '/', and every folder a path
// passes through is there, listed or not.
class Tree {
 public:
  // "a/b/c" is stored as "a/", "a/b/" and "a/b/c". Entries that repeat a path or share folders
  // merge in the set.
  void Add(const std::string& path) {
    const std::vector<std::string> parts = Split(path);
    std::string prefix;
    for (size_t i = 0; i < parts.size(); ++i) {
      prefix += parts[i];
      const bool folder = i + 1 < parts.size() || path.back() == '/';
      if (folder) prefix += '/';
      paths_.insert(prefix);
    }
  }

  // Names directly inside `folder` ("" for the top), folders ending in '/'.
  std::vector<std::string> Children(const std::string& folder) const {
    // A set, because every path below a subfolder yields that same subfolder name.
    std::set<std::string> names;
    // Paths sharing a prefix lie together in sorted order, so the scan starts at the first and
    // stops at the first that differs. The folder must end in '/', or "a" would also take in
    // "ab/".
    for (auto it = paths_.lower_bound(folder); it != paths_.end(); ++it) {
      if (it->compare(0, folder.size(), folder) != 0) break;
      const std::string rest = it->substr(folder.size());
      // This is the folder's own path, not something inside it.
      if (rest.empty()) continue;
      const size_t slash = rest.find('/');
      names.insert(slash == std::string::npos ? rest : rest.substr(0, slash + 1));
    }
    return {names.begin(), names.end()};
  }

 private:
  std::set<std::string> paths_;
};

bool IsFolder(const std::string& name) { return !name.empty() && name.back() == '/'; }

std::string Bare(const std::string& name) {
  return IsFolder(name) ? name.substr(0, name.size() - 1) : name;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Only records, in the order of the calls; stopping is up to the caller. The layout isn't owned
// and must outlive the Judge.
class Judge {
 public:
  explicit Judge(PackageLayout* layout) : layout_(layout) {}
  void Problem(const std::string& text) {
    layout_->findings.push_back({Finding::Severity::kProblem, text});
  }
  void Warning(const std::string& text) {
    layout_->findings.push_back({Finding::Severity::kWarning, text});
  }

 private:
  PackageLayout* layout_;
};

// Drops and reports what cannot be part of any package: leftovers of archivers and file
// browsers, and names that would land outside the folder they are unpacked into.
std::vector<std::string> Admissible(const std::vector<std::string>& entries, Judge* judge) {
  std::vector<std::string> kept;
  // Stray paths already named, so a stray folder with a hundred files in it gives one problem, not
  // a hundred.
  std::set<std::string> reported;
  for (const std::string& entry : entries) {
    if (entry.empty()) continue;
    // Comes before the split, which knows only '/': a ".." between backslashes would be hidden
    // inside a longer part.
    if (entry.find('\\') != std::string::npos) {
      judge->Problem(entry +
                     ": the name separates folders with backslashes; tools differ on "
                     "whether those are folders");
      continue;
    }
    const std::vector<std::string> parts = Split(entry);
    // ".." counts only as a whole part, at any depth; a name such as "a..b" passes.
    if (entry[0] == '/' || std::find(parts.begin(), parts.end(), "..") != parts.end()) {
      judge->Problem(entry + ": the entry would land outside the folder it is unpacked into");
      continue;
    }
    std::string prefix;
    bool stray = false;
    // Stops at the outermost stray part, so whatever lies beneath it is covered by that one
    // report.
    for (size_t i = 0; i < parts.size() && !stray; ++i) {
      const bool folder = i + 1 < parts.size() || entry.back() == '/';
      const std::string here = prefix + parts[i] + (folder ? "/" : "");
      if (const char* maker = StrayMaker(parts[i])) {
        stray = true;
        if (reported.insert(here).second) {
          judge->Problem(here + ": a stray entry, left by " + maker + "; remove it");
        }
      }
      prefix = here;
    }
    if (!stray) kept.push_back(entry);
  }
  return kept;
}

void CheckPlatformFolder(const Tree& tree, const std::string& folder, const Platform& platform,
                         PackageLayout* layout, Judge* judge) {
  std::vector<std::string> files;
  for (const std::string& name : tree.Children(folder)) {
    if (IsFolder(name)) {
      judge->Problem(folder + name +
                     ": a folder inside a platform folder, which holds one "
                     "library and nothing else");
    } else {
      files.push_back(name);
    }
  }
  if (files.empty()) {
    judge->Problem(folder + ": holds no library");
  } else if (files.size() > 1) {
    judge->Problem(folder + ": holds " + std::to_string(files.size()) + " files (" + Listed(files) +
                   "); a platform folder holds exactly one library");
  } else {
    // Reached with exactly one file, even if a nested folder was reported above, so the library
    // can still be examined.
    layout->parts.push_back({&platform, folder + files[0]});
  }
}

void CheckBuildResources(const Tree& tree, const std::string& resources, PackageLayout* layout,
                         Judge* judge) {
  std::vector<const char*> folder_names;
  for (const Platform& platform : kPlatforms) folder_names.push_back(platform.folder);
  // Gathered first and checked afterwards in kPlatforms order, so the parts come out in table
  // order, whatever the order of the folder names.
  std::map<const Platform*, std::string> found;
  for (const std::string& name : tree.Children(resources)) {
    if (!IsFolder(name)) {
      judge->Problem(resources + name + ": a file directly in " + kBuildResources +
                     "; each library goes in its platform's folder");
      continue;
    }
    const std::string bare = Bare(name);
    if (const Platform* known = PlatformNamed(bare)) {
      found[known] = resources + name;
      continue;
    }
    std::string text =
        resources + name + ": not a platform folder (the names are matched as spelled)";
    // Null when nothing is close enough; the problem then stands without a suggestion.
    if (const char* meant = Meant(bare, folder_names))
      text += "; did you mean \"" + std::string(meant) + "\"?";
    judge->Problem(text);
  }
  if (found.empty()) judge->Problem(resources + ": holds no platform folder");
  for (const Platform& platform : kPlatforms) {
    if (auto it = found.find(&platform); it != found.end()) {
      CheckPlatformFolder(tree, it->second, platform, layout, judge);
    }
  }
}

}  // namespace

PackageLayout CheckLayout(const std::vector<std::string>& entries,
                          const std::string& package_name) {
  PackageLayout layout;
  Judge judge(&layout);
  const size_t suffix = std::string(kPackageSuffix).size();
  const bool suffixed =
      package_name.size() > suffix &&
      package_name.compare(package_name.size() - suffix, suffix, kPackageSuffix) == 0;
  if (!suffixed) {
    judge.Warning(package_name + ": the file name does not end in " + kPackageSuffix +
                  ", which the IDE looks for");
  }
  Tree tree;
  for (const std::string& entry : Admissible(entries, &judge)) tree.Add(entry);

  const std::vector<std::string> top = tree.Children("");
  std::vector<std::string> folders;
  for (const std::string& name : top) {
    if (IsFolder(name)) {
      folders.push_back(name);
    } else {
      judge.Problem(name + ": a file at the top; the package holds one folder and nothing else");
    }
  }
  if (folders.empty()) {
    judge.Problem("the package holds no folder");
    return layout;
  }
  if (folders.size() > 1) {
    judge.Problem("the package holds " + std::to_string(folders.size()) + " folders at the top (" +
                  Listed(folders) + "); it holds one");
    return layout;
  }
  const std::string& folder = folders[0];
  layout.top = Bare(folder);
  std::string stem = package_name.substr(0, package_name.size() - (suffixed ? suffix : 0));
  // "Foo.1.zip" gives "Foo.1"; a name without a dot is kept whole, since rfind then returns npos.
  if (!suffixed) stem = stem.substr(0, stem.rfind('.'));  // whatever it ends in instead
  if (layout.top != stem) {
    judge.Warning(folder + ": the top folder's name differs from the package's, \"" + stem + "\"");
  }
  bool has_resources = false;
  for (const std::string& name : tree.Children(folder)) {
    if (name == std::string(kBuildResources) + "/") {
      // Needs the exact spelling. "build resources/" lands in the next branch and leaves this
      // false, so the folder is also reported as missing and its contents aren't checked.
      has_resources = true;
    } else if (IsFolder(name) && Meant(Bare(name), {kBuildResources}) != nullptr) {
      judge.Problem(folder + name + ": not \"" + kBuildResources +
                    "\" (the names are matched as spelled)");
    } else {
      judge.Warning(folder + name + ": beside " + kBuildResources +
                    ", where no part of a plug-in is looked for");
    }
  }
  if (!has_resources) {
    judge.Problem(folder + ": holds no \"" + kBuildResources + "\" folder");
    return layout;
  }
  CheckBuildResources(tree, folder + kBuildResources + "/", &layout, &judge);
  return layout;
}

}  // namespace qel::sim
