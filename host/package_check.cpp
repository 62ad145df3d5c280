#include "package_check.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "abi/member_flags.h"
#include "binary_format.h"
#include "emulated_platforms.h"
#include "host_platform.h"
#include "package_layout.h"
#include "temporary_folder.h"
#include "text_helpers.h"

namespace qel::sim {
namespace {

namespace fs = std::filesystem;

// Long enough for wine to set up a fresh prefix; a plug-in that hangs at start is stopped.
constexpr int kStartSeconds = 300;

struct Outcome {
  bool started = false;
  bool timed_out = false;
  int exit_status = -1;  // when it exited
  int signal = 0;        // when a signal ended it
  std::string output;    // standard output and standard error, as they came
};

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// What the child writes in place of the program's output when the system cannot run it.
constexpr char kCannotRun[] = "cannot run it: ";

// Runs a program in a process group of its own, its output going to a file: wine's helpers,
// which outlive the program, then hold no pipe of ours open. When the system cannot run it
// (no such program, or a program whose loader is missing), `started` is false and `output` says
// why.
Outcome Run(const std::vector<std::string>& argv, const fs::path& output_file) {
  Outcome outcome;
  const pid_t child = fork();
  if (child < 0) return outcome;
  if (child == 0) {
    setpgid(0, 0);
    const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    execvp(words[0], words.data());
    const std::string why = kCannotRun + std::string(std::strerror(errno)) + "\n";
    if (write(out, why.data(), why.size()) < 0) _exit(126);
    _exit(127);
  }
  outcome.started = true;
  int status = 0;
  const timespec pause = {0, 20 * 1000 * 1000};
  for (long waited = 0;; ++waited) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 || waited * 20 >= kStartSeconds * 1000L) {
      outcome.timed_out = true;
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    nanosleep(&pause, nullptr);
  }
  if (!outcome.timed_out && WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  if (!outcome.timed_out && WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  std::ifstream in(output_file, std::ios::binary);
  outcome.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (outcome.exit_status == 127 && StartsWith(outcome.output, kCannotRun)) {
    outcome.started = false;
    outcome.output = outcome.output.substr(std::strlen(kCannotRun));
    while (!outcome.output.empty() && outcome.output.back() == '\n') outcome.output.pop_back();
  }
  return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Joined(const std::vector<std::string>& words, const char* separator = ", ") {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
  return text;
}

// What one part did when a host started it.
struct Start {
  bool done = false;  // REALPluginMain returned and the host described what was registered
  std::vector<std::pair<std::string, bool>> services;  // asked for, in order; offered or not
  std::vector<std::string> definitions;                // as qelhost inspect describes them
  std::vector<std::string> faults;
  std::string host_error;  // why the host could not start it
  std::string crash;       // what qelhost.exe or wine says of an exception nobody caught
};

Start ParseStart(const Outcome& outcome) {
  Start start;
  bool in_definitions = false;
  for (const std::string& line : Lines(outcome.output)) {
    if (!in_definitions && StartsWith(line, "service ")) {
      const size_t colon = line.rfind(": ");
      if (colon != std::string::npos) {
        start.services.emplace_back(line.substr(8, colon - 8), line.substr(colon + 2) == "offered");
      }
    } else if (StartsWith(line, "qelhost: ")) {
      start.host_error = line.substr(9);
    } else if (StartsWith(line, "wine: Unhandled ")) {
      start.crash = line.substr(6, line.find(" (thread") - 6);
    } else if (const size_t at = line.find(": crashed (");
               at != std::string::npos && line.find(") while starting", at) != std::string::npos) {
      const size_t open = at + 11;
      start.crash = line.substr(open, line.find(") while starting", at) - open);
    } else if (StartsWith(line, "plug-in interface version")) {
      in_definitions = true;
      start.done = true;
    } else if (StartsWith(line, "HOST FAULT: ")) {
      start.faults.push_back(line.substr(12));
    } else if (in_definitions && !StartsWith(line, "debugger: ")) {
      start.definitions.push_back(line);
    }
  }
  start.done = start.done && outcome.signal == 0 && !outcome.timed_out;
  return start;
}

std::string LastService(const Start& start) {
  if (start.services.empty()) return "before asking for any service";
  const auto& [name, offered] = start.services.back();
  return "after asking for " + name + (offered ? "" : " (not offered)");
}

std::string Registered(const Start& start) {
  size_t classes = 0, extensions = 0, modules = 0, methods = 0;
  for (const std::string& line : start.definitions) {
    if (StartsWith(line, "class extension ")) {
      ++extensions;
    } else if (StartsWith(line, "class ")) {
      ++classes;
    } else if (StartsWith(line, "module ")) {
      ++modules;
    } else if (StartsWith(line, "global method ")) {
      ++methods;
    }
  }
  std::vector<std::string> kinds;
  if (classes != 0) kinds.push_back(Plural(classes, "class", "classes"));
  if (extensions != 0) kinds.push_back(Plural(extensions, "class extension", "class extensions"));
  if (modules != 0) kinds.push_back(Plural(modules, "module", "modules"));
  if (methods != 0) kinds.push_back(Plural(methods, "global method", "global methods"));
  return Joined(kinds);
}

// Every bit to which the host gives a meaning in a flags word.
constexpr uint32_t kKnownFlags = kPropertyRuntimeOnly | kConsoleSafe | kTargetsGiven | kScopeMask |
                                 kTargetDesktop | kTargetConsole | kTargetWeb;

constexpr const char* kHostWordsSet = ", HOST WORDS NOT ZERO at ";

// A class or module whose record this host cannot read as its author laid it out.
struct Unjudged {
  std::string record;  // its first line: "module ForeignTools"
  std::string why;
};

// The classes and modules whose host-owned words are not zero, or whose flags hold bits that
// no flag has: the words that this host reads as their flags belong to another layout.
std::vector<Unjudged> UnjudgedRecords(const std::vector<std::string>& definitions) {
  static const std::regex kFlags(", flags 0x([0-9a-f]+)");
  std::vector<Unjudged> unjudged;
  for (size_t i = 0; i + 1 < definitions.size(); ++i) {
    const std::string& record = definitions[i];
    const std::string& fields = definitions[i + 1];
    if ((!StartsWith(record, "class ") && !StartsWith(record, "module ")) ||
        !StartsWith(fields, "  version ")) {
      continue;
    }
    std::smatch flags;
    if (const size_t words = fields.find(kHostWordsSet); words != std::string::npos) {
      unjudged.push_back(
          {record, "words at " + fields.substr(words + std::strlen(kHostWordsSet)) + " not zero"});
    } else if (std::regex_search(fields, flags, kFlags) &&
               (std::stoul(flags[1], nullptr, 16) & ~kKnownFlags) != 0) {
      unjudged.push_back({record, "flags 0x" + flags[1].str() + " hold bits that no flag has"});
    }
  }
  return unjudged;
}

// The definitions with what may differ between platforms left out: data sizes, the offsets a
// standard accessor reads at (a function accessor's parameter stays), and the flags and host
// words of the records in `unjudged`.
std::vector<std::string> Comparable(const std::vector<std::string>& definitions,
                                    const std::set<std::string>& unjudged) {
  static const std::regex kDataSize(", data size [0-9]+");
  static const std::regex kOffset(", parameter [0-9]+");
  static const std::regex kRecordFlags(", flags 0x[0-9a-f]+|, HOST WORDS NOT ZERO.*$");
  std::vector<std::string> lines;
  for (const std::string& line : definitions) {
    std::string text = std::regex_replace(line, kDataSize, "");
    if (text.find("er standard") != std::string::npos) text = std::regex_replace(text, kOffset, "");
    if (!lines.empty() && unjudged.count(lines.back()) != 0 && StartsWith(text, "  version ")) {
      text = std::regex_replace(text, kRecordFlags, "");
    }
    lines.push_back(text);
  }
  return lines;
}

// The first program called `name` in a folder of PATH; empty when there is none.
std::string OnPath(const char* name) {
  std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
  for (std::string folder; std::getline(path, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// Wine's loader: the program WINE names, as winetricks reads it; else wine on PATH; else where
// Debian's wine64 puts it. Empty, with what to do in *missing, when there is none.
std::string FindWine(std::string* missing) {
  if (const char* named = std::getenv("WINE"); named != nullptr && *named != '\0') {
    if (access(named, X_OK) == 0) return named;
    *missing = std::string("WINE names ") + named +
               ", which is not a program: name wine's loader there, or unset it";
    return "";
  }
  if (std::string wine = OnPath("wine"); !wine.empty()) return wine;
  if (access("/usr/lib/wine/wine64", X_OK) == 0) return "/usr/lib/wine/wine64";
  *missing = "install it (Debian's wine64) or name its loader in WINE";
  return "";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first);
}

struct StartedPart {
  const Platform* platform;
  Start start;
};

class Checker {
 public:
  Checker(std::string package, PackageCheckOptions options)
      : package_(std::move(package)), options_(std::move(options)) {}

  int Run() {
    if (scratch_.path().empty()) {
      Problem("cannot make a scratch folder");
      return Finish();
    }
    if (!fs::is_regular_file(package_)) {
      Problem(package_ + ": no such file");
      return Finish();
    }
    const Outcome listing = qel::sim::Run({"unzip", "-Z1", package_}, scratch_.path() / "listing");
    if (!listing.started) {
      Problem("unzip cannot be run; install Debian's unzip");
      return Finish();
    }
    if (listing.exit_status != 0) {
      Problem(package_ + ": not a zip archive that unzip reads (it ends with status " +
              std::to_string(listing.exit_status) + ")");
      return Finish();
    }
    const PackageLayout layout =
        CheckLayout(Lines(listing.output), fs::path(package_).filename().string());
    for (const Finding& finding : layout.findings) {
      if (finding.severity == Finding::Severity::kProblem) {
        Problem(finding.text);
      } else {
        Warning(finding.text);
      }
    }
    if (!layout.parts.empty()) {
      std::vector<std::string> folders;
      for (const PackagePart& part : layout.parts) folders.push_back(part.platform->folder);
      passed_.push_back("layout: " + layout.top + "/Build Resources/ holds " + Joined(folders));
      const fs::path unpacked = scratch_.path() / "unpacked";
      qel::sim::Run({"unzip", "-qq", package_, "-d", unpacked.string()}, scratch_.path() / "unzip");
      for (const PackagePart& part : layout.parts) CheckPart(part, unpacked / part.entry);
    }
    CompareVersions();
    CompareStarts();
    return Finish();
  }

 private:
  void Problem(const std::string& text) {
    ++problems_;
    std::printf("problem: %s\n", text.c_str());
    std::fflush(stdout);
  }
  void Warning(const std::string& text) {
    ++warnings_;
    std::printf("warning: %s\n", text.c_str());
    std::fflush(stdout);
  }

  int Finish() {
    const std::string name = fs::path(package_).filename().string();
    const std::string problems =
        problems_ == 0 ? "no problems" : Plural(problems_, "problem", "problems");
    std::printf("%s: %s%s\n", name.c_str(), problems.c_str(),
                warnings_ == 0 ? "" : (", " + Plural(warnings_, "warning", "warnings")).c_str());
    for (const std::string& line : passed_) std::printf("  %s\n", line.c_str());
    return problems_ == 0 ? 0 : 1;
  }

  static std::string Expected(const Platform& platform) {
    BinaryInfo expected;
    expected.format = platform.format;
    expected.parts.resize(platform.machine_count);
    for (size_t i = 0; i < platform.machine_count; ++i) {
      expected.parts[i].machine = platform.machines[i];
    }
    return FormAndMachines(expected);
  }

  // The headers and exports of one library, then its start where this machine can load it.
  void CheckPart(const PackagePart& part, const fs::path& file) {
    const Platform& platform = *part.platform;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      Problem(part.entry + ": unzip did not unpack it");
      return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const BinaryInfo info = ReadBinary(bytes);
    const std::string found = FormAndMachines(info);
    bool fits = info.format == platform.format;
    for (size_t i = 0; fits && i < platform.machine_count; ++i) {
      fits = std::any_of(info.parts.begin(), info.parts.end(),
                         [&](const BinaryPart& p) { return p.machine == platform.machines[i]; });
    }
    if (!fits || info.parts.size() != platform.machine_count) {
      Problem(part.entry + ": " + found + ", where \"" + platform.folder + "\" takes " +
              Expected(platform));
      return;
    }
    const std::string version = info.parts.size() == 1 ? info.parts[0].version : "";
    if (!version.empty()) versions_.emplace_back(platform.folder, version);
    bool exported = true;
    for (const BinaryPart& p : info.parts) {
      const std::string where =
          info.parts.size() > 1 ? " in its " + MachineName(info.format, p) + " slice" : "";
      if (!p.is_library) {
        Problem(part.entry + ": not a library" + where);
        exported = false;
      } else if (!p.exports_read) {
        Problem(part.entry + ": cannot read its exports" + where + ": " + p.error);
        exported = false;
      } else if (std::find(p.exports.begin(), p.exports.end(), platform.entry_symbol) ==
                 p.exports.end()) {
        Problem(part.entry + ": does not export " + platform.entry_symbol + where + Alike(p));
        exported = false;
      }
    }
    if (!exported) return;
    const std::string checked = part.entry + ": " + found +
                                (version.empty() ? "" : ", version " + version) + ", exports " +
                                platform.entry_symbol;
    if (platform.loader == Loader::kNone) {
      passed_.push_back(checked + "; not started: this machine cannot load it");
      return;
    }
    Launch(part, file, checked);
  }

  // Names close to the entry's, which an author may have meant.
  static std::string Alike(const BinaryPart& part) {
    std::vector<std::string> alike;
    for (const std::string& name : part.exports) {
      if (Lower(name).find("realpluginmain") != std::string::npos) alike.push_back(name);
    }
    return alike.empty() ? "" : " (it exports " + Joined(alike) + ")";
  }

  // The host that starts a part of `platform`: the one given; else this qelhost for its own
  // platform's parts; else the one its build makes beside this qelhost's build.
  fs::path HostFor(const Platform& platform) const {
    const auto given = options_.hosts.find(platform.folder);
    if (given != options_.hosts.end()) return given->second;
    if (platform.folder == std::string(kLoadedPlatform)) return ProgramPath();
    return fs::path(ProgramDirectory()) / ".." / HostInBuild(platform);
  }

  // A part this machine could load but does not: the warning says why and what to do.
  void NotStarted(const PackagePart& part, const std::string& checked, const std::string& why) {
    Warning(part.entry + ": not started: " + why);
    passed_.push_back(checked + "; not started");
  }

  void Launch(const PackagePart& part, const fs::path& file, const std::string& checked) {
    const Platform& platform = *part.platform;
    const std::string folder = Quoted(platform.folder);
    const fs::path host = HostFor(platform);
    const bool own = host == fs::path(ProgramPath());
    if (!fs::exists(host)) {
      NotStarted(part, checked,
                 "no host for " + folder + " at " + fs::weakly_canonical(host).string() +
                     "; give " + HostName(platform) + " of the " + platform.host_build +
                     " build with --host-for " + folder + "=PATH");
      return;
    }
    std::vector<std::string> runner;  // what runs the host: nothing, wine or the emulator
    std::string how = own ? "started" : "started natively";
    std::string missing;
    if (!own && platform.loader == Loader::kWine) {
      runner.push_back(Wine(host, &missing));
      how = "started under wine";
    } else if (!own && platform.loader == Loader::kEmulator) {
      runner.push_back(Emulator(platform, &missing));
      how = "started under " + fs::path(runner[0]).filename().string();
    }
    if (!missing.empty()) {
      NotStarted(part, checked, missing);
      return;
    }
    // A host of another processor runs only where that processor's run-time libraries are.
    // Under wine that is asked only of a start that says nothing: each start of wine is slow.
    std::string why;
    if (!own && platform.loader != Loader::kWine &&
        !(why = HostFails(platform, runner, host)).empty()) {
      NotStarted(part, checked, why);
      return;
    }
    std::vector<std::string> argv = runner;
    argv.insert(argv.end(), {host.string(), "inspect",
                             platform.loader == Loader::kWine ? WindowsPath(file) : file.string(),
                             "--services"});
    const Outcome outcome = qel::sim::Run(argv, scratch_.path() / "start");
    Start start = ParseStart(outcome);
    if (platform.loader == Loader::kWine && SaidNothing(outcome, start) &&
        !(why = HostFails(platform, runner, host)).empty()) {
      NotStarted(part, checked, why);
      return;
    }
    if (!Judge(part, outcome, start)) return;
    std::vector<std::string> asked;
    std::vector<std::string> unoffered;
    for (const auto& [name, offered] : start.services) {
      if (std::find(asked.begin(), asked.end(), name) != asked.end()) continue;  // asked again
      asked.push_back(name);
      if (!offered) unoffered.push_back(name);
    }
    if (!unoffered.empty()) {
      // Services that register, by their name: what goes through them never reaches this host.
      std::vector<std::string> registering;
      for (const std::string& name : unoffered) {
        if (name.find("Register") != std::string::npos) registering.push_back(name);
      }
      Warning(part.entry + ": asks for what this host does not offer: " + Joined(unoffered) +
              (registering.empty() ? ""
                                   : "; what it registers through " + Joined(registering, " or ") +
                                         " is not checked"));
    }
    for (const Unjudged& record : UnjudgedRecords(start.definitions)) {
      Warning(part.entry + ": " + record.record +
              ": the record is not laid out as this host reads it (" + record.why +
              "); its flags are not compared");
      unjudged_.insert(record.record);
    }
    passed_.push_back(checked + "; " + how + ", registers " + Registered(start) + "; asked for " +
                      Plural(asked.size(), "service", "services") +
                      (unoffered.empty()
                           ? ", all offered"
                           : ", " + std::to_string(unoffered.size()) + " not offered"));
    started_.push_back({part.platform, std::move(start)});
  }

  // Wine, to run a Windows host: the wrapper of the host's build, which runs wine in that build's
  // own prefix, else the wine FindWine finds; empty, with what to do in *missing, when none is.
  static std::string Wine(const fs::path& host, std::string* missing) {
    const fs::path wrapper = host.parent_path() / "wine-run";
    if (access(wrapper.c_str(), X_OK) == 0) return wrapper.string();
    std::string what;
    std::string wine = FindWine(&what);
    if (wine.empty()) *missing = "wine not found; " + what;
    return wine;
  }

  // The emulator of a platform in kEmulatedPlatforms: the one given, else the first on PATH;
  // empty, with what to do in *missing, when there is none.
  std::string Emulator(const Platform& part_platform, std::string* missing) const {
    const EmulatedPlatform& platform = *EmulatedPlatformNamed(part_platform.folder);
    const auto given = options_.emulators.find(platform.folder);
    if (given != options_.emulators.end()) return given->second;
    std::vector<std::string> names;
    for (const char* name : platform.emulators) {
      if (name == nullptr) continue;
      if (std::string found = OnPath(name); !found.empty()) return found;
      names.emplace_back(name);
    }
    const std::string folder = Quoted(platform.folder);
    *missing = "no emulator for " + folder + " on PATH (" + Joined(names, " or ") +
               "); install Debian's " + platform.emulator_package +
               " or give one with --emulator " + folder + "=PATH";
    return "";
  }

  // A start that gave not one line of the host's: wine may not run the host at all.
  static bool SaidNothing(const Outcome& outcome, const Start& start) {
    return outcome.started && !outcome.timed_out && outcome.signal == 0 && !start.done &&
           start.services.empty() && start.host_error.empty() && start.crash.empty();
  }

  // Why the host does not run where `runner` runs it, and what to do; empty when it runs.
  std::string HostFails(const Platform& platform, const std::vector<std::string>& runner,
                        const fs::path& host) {
    std::vector<std::string> argv = runner;
    argv.insert(argv.end(), {host.string(), "--help"});
    const Outcome probe = qel::sim::Run(argv, scratch_.path() / "probe");
    if (probe.started && probe.exit_status == 0 &&
        probe.output.find("usage: qelhost") != std::string::npos) {
      return "";
    }
    const std::vector<std::string> said = Lines(probe.output);
    std::string why = "exit status " + std::to_string(probe.exit_status);
    if (!probe.started) {
      why = "the system cannot run it: " + probe.output;
    } else if (!said.empty()) {
      why = said[0];
    } else if (probe.signal != 0) {
      why = strsignal(probe.signal);
    }
    const std::string arch = platform.architecture;
    std::string install;
    if (platform.loader != Loader::kWine) {
      install = "install " + arch + "'s C and C++ libraries (Debian's libc6:" + arch +
                " and libstdc++6:" + arch + ", after dpkg --add-architecture " + arch + ")";
    } else if (arch == "amd64") {
      install = "install Debian's wine64";
    } else {
      install = "install wine's 32-bit part (Debian's wine32:" + arch +
                ", after dpkg --add-architecture " + arch + ")";
    }
    const std::string folder = Quoted(platform.folder);
    return "the host for " + folder + ", " + host.string() + ", does not run " +
           (runner.empty() ? std::string("here") : "under " + runner[0]) + " (" + why + "); " +
           install + " or give another host with --host-for " + folder + "=PATH";
  }

  // True when the part started and registered without a fault.
  bool Judge(const PackagePart& part, const Outcome& outcome, const Start& start) {
    const std::string& entry = part.entry;
    if (!outcome.started) {
      Problem(entry + ": the host that starts it could not be run (" + outcome.output + ")");
    } else if (outcome.timed_out) {
      Problem(entry + ": still starting after " + std::to_string(kStartSeconds) + " seconds, " +
              LastService(start));
    } else if (outcome.signal != 0) {
      Problem(entry + ": crashed (" + strsignal(outcome.signal) + ") while starting, " +
              LastService(start));
    } else if (!start.host_error.empty()) {
      Problem(entry + ": the host could not start it: " + start.host_error);
    } else if (!start.done) {
      const std::string cause =
          start.crash.empty() ? "exit status " + std::to_string(outcome.exit_status) : start.crash;
      Problem(entry + ": crashed (" + cause + ") while starting, " + LastService(start));
    } else if (start.definitions.empty()) {
      Problem(entry + ": starts but registers nothing");
    } else {
      for (const std::string& fault : start.faults) {
        Problem(entry + ": the host saw a fault: " + fault);
      }
      return start.faults.empty();
    }
    return false;
  }

  static std::string WindowsPath(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  }

  // A package is one release: every part that declares a version declares the same.
  void CompareVersions() {
    std::set<std::string> distinct;
    std::vector<std::string> listed;
    for (const auto& [folder, version] : versions_) {
      distinct.insert(version);
      listed.push_back(folder + " " + version);
    }
    if (distinct.size() > 1) {
      Warning("the parts carry different versions: " + Joined(listed));
    } else if (versions_.size() > 1) {
      passed_.push_back("the parts carry the same version, " + versions_[0].second);
    }
  }

  // Every started part against the first: what the IDE learns from one part must hold for all.
  void CompareStarts() {
    for (size_t i = 1; i < started_.size(); ++i) {
      const StartedPart& a = started_[0];
      const StartedPart& b = started_[i];
      const std::vector<std::string> left = Comparable(a.start.definitions, unjudged_);
      const std::vector<std::string> right = Comparable(b.start.definitions, unjudged_);
      const std::string names = std::string(a.platform->folder) + " and " + b.platform->folder;
      if (left == right) {
        passed_.push_back(names + " register the same definitions");
        continue;
      }
      size_t at = 0;
      while (at < left.size() && at < right.size() && left[at] == right[at]) ++at;
      // The class or module the first difference lies in, when it lies inside one.
      std::string where;
      const std::vector<std::string>& longer = at < left.size() ? left : right;
      if (at < longer.size() && StartsWith(longer[at], " ")) {
        for (size_t j = at; j-- > 0;) {
          if (!StartsWith(longer[j], " ")) {
            where = " in " + longer[j];
            break;
          }
        }
      }
      auto shown = [](const std::vector<std::string>& lines, size_t index) {
        return index < lines.size() ? "\"" + Trimmed(lines[index]) + "\"" : std::string("nothing");
      };
      Problem(names + " register different definitions, first" + where + ": " + a.platform->folder +
              " has " + shown(left, at) + ", " + b.platform->folder + " has " + shown(right, at));
    }
  }

  std::string package_;
  PackageCheckOptions options_;
  TemporaryFolder scratch_{"qel-check"};
  int problems_ = 0;
  int warnings_ = 0;
  std::vector<std::string> passed_;
  std::vector<StartedPart> started_;
  std::vector<std::pair<std::string, std::string>> versions_;  // platform folder, version
  std::set<std::string> unjudged_;  // first lines of records whose flags are not compared
};

}  // namespace

int CheckPackage(const std::string& package, const PackageCheckOptions& options) {
  return Checker(package, options).Run();
}

}  // namespace qel::sim
