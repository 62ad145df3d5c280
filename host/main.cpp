// qelhost: loads the plug-in into the simulated host and shows what it did.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "binary_format.h"
#include "emulated_platforms.h"
#include "host_platform.h"
#include "member_player.h"
#include "package_check.h"
#include "package_layout.h"
#include "path_encodings.h"
#include "sim_host.h"
#include "text_helpers.h"

namespace {

using qel::HostObject;
using qel::sim::SimHost;

// DEFAULT stands for the default host version.
const char kUsageTemplate[] =
    "usage: qelhost inspect PLUGIN [HOST OPTION]... [--services]\n"
    "       qelhost run PLUGIN [HOST OPTION]... STEP...\n"
    "       qelhost kind PLUGIN [HOST OPTION]... [--path-encoding ENCODING] [--debug] PATH...\n"
    "       qelhost check PACKAGE [--host-for FOLDER=QELHOST]... [--emulator FOLDER=EMULATOR]...\n"
    "       qelhost --help\n"
    "PLUGIN is a plug-in's library: libQel.so for the Linux qelhost, Qel.dll for qelhost.exe.\n"
    "host options:\n"
    "  --host-version VERSION  the Xojo version the host reports, in Xojo's spelling (2019r1,\n"
    "                          2019r1.1, 2013r4: year, r, release, bug fix) or as the number\n"
    "                          it stands for, year + release/100 + bug fix/1000 (2019.01,\n"
    "                          2019.011, 2013.04); 1.0 or above; default DEFAULT.\n"
    "                          3000.0 is no release: it stands for a host newer than any the\n"
    "                          plug-in knows, which gets the FolderItem extension as a class\n"
    "                          extension and the global methods one by one, as before 2013\n"
    "  --no-version-service    a host without REALGetRBVersion, which reports no version\n"
    "  --missing SERVICE       a host without the service SERVICE, such as PluginNewInstance\n"
    "                          (repeatable; a wrong name lists those the host knows)\n"
    "inspect --services: first each name the plug-in asks the resolver for, as it\n"
    "                    asks, offered or not\n"
    "run: each STEP in turn, as a user's program does it:\n"
    "  call DECLARATION [nil]     call an extension, module or global method by its\n"
    "                             declaration as inspect shows it; an extension method\n"
    "                             gets a new FolderItem, or nil\n"
    "  set MODULE.PROPERTY VALUE  assign true, false or an integer\n"
    "  get MODULE.PROPERTY        e.g. get QelGlobalsKVX.Debugging\n"
    "kind: what KindKVX answers for a folder item of each PATH; ENCODING is how the host\n"
    "      keeps the path: utf8 (default), utf16, ascii, windows-latin1 or unknown\n"
    "      (Windows Latin 1 bytes tagged with no encoding); --debug switches\n"
    "      Debugging on and prints the debugger strings as they arrive\n"
    "check: the package's layout, each library's format, machine and entry, and the\n"
    "       start of each part this machine loads, in the qelhost built for its\n"
    "       platform folder FOLDER (such as \"Windows\"): QELHOST, by default this\n"
    "       qelhost for its own platform's part and otherwise that build's beside\n"
    "       this qelhost's build (../win32/qelhost.exe); Windows parts run under\n"
    "       wine, Linux parts of another processor under EMULATOR, by default their\n"
    "       emulator on PATH (qemu-aarch64-static); every part started must\n"
    "       register alike\n"
    "A string the plug-in answers as nil is shown as nil (the program sees \"\").\n";

// What the user asked for, read in full before the plug-in is loaded.
struct Step {
  enum class Kind { kCall, kSet, kGet };
  // Has no default: each branch of RunStep sets it before the step is stored.
  Kind kind;
  std::string target;  // the declaration, or MODULE.PROPERTY
  std::string text;    // the value as written, for set
  // Filled for set alone, with a bool for true or false and an int64_t for a number. The text is
  // kept beside it so that the output repeats what the user wrote.
  qel::sim::PropertyValue value;
  bool nil = false;  // call on a nil object
};

// Filled by Parser and then read by Play, or by CheckPackage for the check command. Fields that
// the chosen command has no option for keep their defaults.
struct Invocation {
  std::string command;
  std::string file;  // the plug-in, or the package for check
  qel::sim::HostConfig config;
  bool services = false;
  // Points into the static table, whose first entry is the default, so it is valid even when no
  // option was given.
  const qel::sim::PathEncoding* encoding = &qel::sim::kPathEncodings[0];
  bool debug = false;
  std::vector<std::string> paths;
  std::vector<Step> steps;
  qel::sim::PackageCheckOptions check;
};

// The options that belong to some commands only, for a message when another gets one.
struct OptionOwner {
  const char* option;
  const char* commands;
};
// Consulted after an option was not accepted for the current command. A new option needs a row
// here too, or the other commands will call it unknown instead of naming its owner.
const OptionOwner kOptionOwners[] = {
    {"--host-version", "inspect, run and kind"},
    {"--no-version-service", "inspect, run and kind"},
    {"--missing", "inspect, run and kind"},
    {"--services", "inspect"},
    {"--path-encoding", "kind"},
    {"--debug", "kind"},
    {"--host-for", "check"},
    {"--emulator", "check"},
};

const char kVersionExamples[] = "a host version such as 2019.01 or 2019r1";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Puts commas between the words and last_separator before the last: a, b, c with " or " gives "a,
// b or c". One word stands alone, and an empty list gives an empty string.
std::string Listed(const std::vector<std::string>& words, const char* last_separator) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i != 0) text += i + 1 == words.size() ? last_separator : ", ";
    text += words[i];
  }
  return text;
}

// Xojo's spelling YYYYrR[.B] as the number the host reports: YYYY + R/100 + B/1000.
std::optional<double> XojoVersion(const std::string& text) {
  // The whole text must match. Group 3 holds the bug fix with its dot and group 4 the digit alone,
  // so 2019r1.1 gives 2019 + 0.01 + 0.001 = 2019.011.
  static const std::regex kXojoSpelling("([0-9]{4})[rR]([0-9]{1,2})(\\.([0-9]))?");
  std::smatch parts;
  if (!std::regex_match(text, parts, kXojoSpelling)) return std::nullopt;
  const int release = std::stoi(parts[2]);
  // Release 0 is not a spelling of any version. HostVersion then tries the text as a number, which
  // stops at the r, and so refuses it.
  if (release == 0) return std::nullopt;
  const int bug_fix = parts[4].matched ? std::stoi(parts[4]) : 0;
  return std::stoi(parts[1]) + release / 100.0 + bug_fix / 1000.0;
}

// The Xojo spelling of a version that has one: 2013.04 is 2013r4; empty for 2012.0 or 3000.0.
std::string InXojoSpelling(double version) {
  const double year = std::floor(version);
  // Rounded rather than cut off, since a decimal fraction is seldom exact in binary. 2019.011
  // gives 11, so release 1 and bug fix 1, spelled 2019r1.1; 2013.04 gives 40, so release 4 and no
  // bug fix.
  const long thousandths = std::lround((version - year) * 1000);
  const long release = thousandths / 10;
  const long bug_fix = thousandths % 10;
  // The last test turns away numbers with more than three decimals. 2019.0115 differs from its
  // rounded form by about 0.0005, so it gets no spelling instead of a wrong one.
  if (year < 1000 || year > 9999 || release == 0 ||
      std::fabs(year + thousandths / 1000.0 - version) > 1e-9) {
    return "";
  }
  return std::to_string(static_cast<long>(year)) + "r" + std::to_string(release) +
         (bug_fix != 0 ? "." + std::to_string(bug_fix) : "");
}

std::string Usage() {
  // Read from a fresh HostConfig so that the help text follows the real default. That default must
  // hold a version, since it is dereferenced unchecked.
  const double version = *qel::sim::HostConfig().version;
  char number[32];
  std::snprintf(number, sizeof number, "%.10g", version);
  std::string usage = kUsageTemplate;
  // Replaces the first DEFAULT in the template; 7 is the length of that word. The template must
  // keep the word, as find has no fallback here.
  usage.replace(usage.find("DEFAULT"), 7, number + (" (" + InXojoSpelling(version) + ")"));
  return usage;
}

// Reads the arguments after the program's name. Each reader returns false with the one line
// that says what is wrong in error_.
class Parser {
 public:
  explicit Parser(std::vector<std::string> args) : args_(std::move(args)) {}

  // Needs a command at args_[1], which Main makes sure of. A false result means either an error or
  // a request for help, and help() tells which. The Invocation must outlive the call, because the
  // readers write to it through out_.
  bool Parse(Invocation* out) {
    out_ = out;
    out_->command = args_[1];
    const std::string& command = out_->command;
    if (command != "inspect" && command != "run" && command != "kind" && command != "check") {
      return Fail((IsOption(command)
                       ? "unknown option " + command + "; qelhost takes a command first"
                       : "unknown command " + Quoted(command)) +
                  ": inspect, run, kind or check (qelhost --help shows them)");
    }
    // The file has to follow the command directly, before any option. The size is tested first so
    // that args_[2] is not read past the end.
    if (args_.size() < 3 || IsOption(args_[2])) {
      if (args_.size() >= 3 && IsHelp(args_[2])) return Help();
      return Fail(command + " needs " + (command == "check" ? "a PACKAGE" : "a PLUGIN") +
                  " first: " + CommandUsage(command));
    }
    out_->file = args_[2];
    // The position is a member because the readers move it over the words they consume. For
    // --missing NAME, Value leaves at_ on NAME, and the loop's own step then goes on to the word
    // after it.
    for (at_ = 3; at_ < args_.size(); ++at_) {
      const std::string& word = args_[at_];
      // Asked for words in the place of an option, path or step. A --help that stands where an
      // option expects its value is taken as that value, since Value consumes it first.
      if (IsHelp(word)) return Help();
      const bool read = IsOption(word) ? Option(word) : Word(word);
      if (!read) return false;
    }
    // Checked after the loop, because steps and options may come in any order.
    if (command == "run" && out_->steps.empty()) {
      return Fail(
          "run needs at least one STEP: call DECLARATION [nil], set MODULE.PROPERTY "
          "VALUE or get MODULE.PROPERTY");
    }
    if (command == "kind" && out_->paths.empty()) {
      return Fail("kind needs at least one PATH: " + CommandUsage("kind"));
    }
    return true;
  }

  bool help() const { return help_; }
  const std::string& error() const { return error_; }

 private:
  static bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }
  // A lone "-" counts as a plain word, so kind accepts it as a path.
  static bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

  // The command's usage, its continued lines joined to the first.
  static std::string CommandUsage(const std::string& command) {
    std::istringstream usage(kUsageTemplate);
    std::string text;
    for (std::string line; std::getline(usage, line);) {
      // The space after the command keeps it from matching a longer word that begins alike. Taking
      // the line from this position on drops the "usage: " or the indent before it.
      const size_t at = line.find("qelhost " + command + " ");
      const size_t continued = line.find_first_not_of(' ');
      if (at != std::string::npos) {
        text = line.substr(at);
      } else if (!text.empty() && continued != std::string::npos && line[continued] == '[') {
        text += " " + line.substr(continued);
      } else if (!text.empty()) {
        // The first line that doesn't continue the command ends the search, so later mentions in
        // the help text are not picked up.
        break;
      }
    }
    return text;
  }

  // The result is false in each case, so a reader can report and stop in one return statement.
  bool Fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  bool Help() {
    // Stops the parse the same way an error does, but leaves error_ empty. Main tells the two
    // apart by this flag.
    help_ = true;
    return false;
  }

  // The word after an option, which it takes as its value.
  bool Value(const std::string& option, const char* needs, std::string* value) {
    // At the end of the arguments the position stays where it is. Otherwise the next word is taken
    // whatever it looks like, even with a leading dash.
    if (at_ + 1 >= args_.size()) return Fail(option + " needs " + needs);
    *value = args_[++at_];
    return true;
  }

  bool Option(const std::string& option) {
    const std::string& command = out_->command;
    // Parse has already limited the command to four, so anything but check is inspect, run or
    // kind, which take the host options.
    const bool host_command = command != "check";
    if (host_command && option == "--host-version") return HostVersion();
    if (host_command && option == "--no-version-service") {
      // HostVersion makes the mirrored test, so the conflict is found whichever of the two options
      // comes first.
      if (version_given_) return Fail(std::string(kVersionConflict));
      no_version_ = true;
      // An empty version is what makes the host's Resolve answer null for REALGetRBVersion.
      out_->config.version.reset();
      return true;
    }
    if (host_command && option == "--missing") return Missing();
    if (command == "inspect" && option == "--services") {
      out_->services = true;
      return true;
    }
    if (command == "kind" && option == "--path-encoding") return PathEncoding();
    if (command == "kind" && option == "--debug") {
      out_->debug = true;
      return true;
    }
    // Recognised just to point the user to --host-for; it sets nothing.
    if (command == "check" && option == "--windows-host") {
      return Fail(
          "--windows-host is now --host-for \"Windows x86-64\"=QELHOST_EXE, and --host-for "
          "\"Windows\"=QELHOST_EXE gives the host of the 32-bit Windows part");
    }
    if (command == "check" && option == "--host-for") return HostFor();
    if (command == "check" && option == "--emulator") return Emulator();
    // Reached when the current command doesn't take the option. For run with --debug the message
    // says it is an option of kind, not of run.
    for (const OptionOwner& owner : kOptionOwners) {
      if (option == owner.option) {
        return Fail(option + " is an option of " + owner.commands + ", not of " + command);
      }
    }
    return Fail("unknown option " + option + " (qelhost --help lists the options)");
  }

  // A word that is not an option: a step of run, a path of kind.
  bool Word(const std::string& word) {
    const std::string& command = out_->command;
    if (command == "kind") {
      out_->paths.push_back(word);
      return true;
    }
    if (command == "run") return RunStep(word);
    // Left for inspect and check, which take no further words after their file.
    return Fail(command + " takes one " + (command == "check" ? "PACKAGE" : "PLUGIN") +
                " and then only options, not " + Quoted(word));
  }

  bool HostVersion() {
    std::string text;
    if (!Value("--host-version", kVersionExamples, &text)) return false;
    if (no_version_) return Fail(std::string(kVersionConflict));
    // Xojo's spelling is tried first; a plain number is the second choice.
    std::optional<double> version = XojoVersion(text);
    // The first character is tested because strtod would also accept words such as inf and nan. A
    // minus sign is let through so that -1 gets the message about versions below 1.0.
    if (!version && !text.empty() &&
        (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.')) {
      char* end = nullptr;
      const double number = std::strtod(text.c_str(), &end);
      // The number counts if it uses up the whole text, so 2019x is refused.
      if (*end == '\0') version = number;
    }
    // A number too large for a double comes back from strtod as infinity and is refused here.
    if (!version || !std::isfinite(*version)) {
      return Fail("--host-version takes " + std::string(kVersionExamples) + ", not " +
                  Quoted(text));
    }
    if (*version < 1.0) {
      return Fail("--host-version " + text + " is below 1.0, where host versions start; give " +
                  kVersionExamples);
    }
    version_given_ = true;
    out_->config.version = *version;
    return true;
  }

  bool Missing() {
    std::string name;
    if (!Value("--missing", "a SERVICE, such as PluginNewInstance", &name)) return false;
    const std::vector<std::string> known = qel::sim::HostServiceNames();
    // A misspelled name would otherwise hide nothing without a word, so it is checked against the
    // host's list, which the message shows in full.
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      return Fail("--missing " + name + ": the host has no service of that name; it knows " +
                  Listed(known, " and "));
    }
    out_->config.missing.insert(name);
    return true;
  }

  bool PathEncoding() {
    std::vector<std::string> names;
    for (const qel::sim::PathEncoding& e : qel::sim::kPathEncodings) names.emplace_back(e.name);
    const std::string choices = Listed(names, " or ");
    std::string name;
    // The temporary message lives until the call has returned, so handing over its c_str is sound.
    if (!Value("--path-encoding", ("an ENCODING: " + choices).c_str(), &name)) return false;
    for (const qel::sim::PathEncoding& e : qel::sim::kPathEncodings) {
      if (name == e.name) {
        // The address kept is that of the table's entry, so the loop variable must stay a
        // reference.
        out_->encoding = &e;
        return true;
      }
    }
    return Fail("--path-encoding takes " + choices + ", not " + Quoted(name));
  }

  static bool IsProgramFor(const qel::sim::BinaryInfo& info, qel::sim::BinaryFormat format,
                           qel::sim::Machine machine) {
    // Exactly one part is required, so a file for several machines is refused even if one of them
    // is the right one.
    return info.format == format && info.parts.size() == 1 && !info.parts[0].is_library &&
           info.parts[0].machine == machine;
  }

  // What a file given for a program is: "ELF for x86-64, a library".
  static std::string Form(const qel::sim::BinaryInfo& info) {
    if (info.format == qel::sim::BinaryFormat::kUnknown) return "neither PE, ELF nor Mach-O";
    return qel::sim::FormAndMachines(info) +
           (!info.parts.empty() && info.parts[0].is_library ? ", a library" : "");
  }

  // The value of an option that takes FOLDER=PATH, FOLDER one of `folders`, those of the parts
  // that check starts `how` ("", " under an emulator"); `example` is a PATH for the first.
  bool FolderAndPath(const std::string& option, const std::vector<std::string>& folders,
                     const char* how, const std::string& example, std::string* folder,
                     std::string* path) {
    // The first folder serves as the example, so the list must not be empty.
    const std::string form =
        "FOLDER=PATH, as in " + option + " " + Quoted(folders[0]) + "=" + example;
    std::string value;
    if (!Value(option, form.c_str(), &value)) return false;
    // Split at the first equals sign: the path may contain more of them, the folder can't.
    const size_t equals = value.find('=');
    // Refuses a value without the sign, one without a folder such as =qelhost, and one without a
    // path such as Windows=.
    if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
      return Fail(option + " takes " + form + ", not " + Quoted(value));
    }
    *folder = value.substr(0, equals);
    // After this check the folder is one of the names from the caller's table, which lets the
    // callers look it up again and use the result without a null test.
    if (std::find(folders.begin(), folders.end(), *folder) == folders.end()) {
      std::vector<std::string> quoted;
      for (const std::string& name : folders) quoted.push_back(Quoted(name));
      return Fail(option + " names the platform folder of a part that check starts" + how + ", " +
                  Listed(quoted, " or ") + ", not " + Quoted(*folder));
    }
    *path = value.substr(equals + 1);
    return true;
  }

  // The host of a part must be a program for that part's platform.
  bool HostFor() {
    std::vector<std::string> folders;
    for (const qel::sim::Platform& p : qel::sim::kPlatforms) {
      // Leaves out the platforms whose loader is kNone, as check starts no part of theirs.
      if (p.loader != qel::sim::Loader::kNone) folders.emplace_back(p.folder);
    }
    const std::string example =
        "build/" + qel::sim::HostInBuild(*qel::sim::PlatformNamed(folders[0]));
    std::string folder;
    std::string path;
    if (!FolderAndPath("--host-for", folders, "", example, &folder, &path)) return false;
    // Can't be null: the folder was just matched against names taken from kPlatforms.
    const qel::sim::Platform& target = *qel::sim::PlatformNamed(folder);
    const std::string given = "--host-for " + Quoted(folder) + "=" + path;
    const std::string give = std::string("; give ") + qel::sim::HostName(target) + " of the " +
                             target.host_build + " build (build/" + qel::sim::HostInBuild(target) +
                             ")";
    std::string bytes;
    std::string reason;
    // The file's contents are read, not just its name, so that a host of the wrong platform is
    // reported here and not when check tries to start it.
    if (!qel::sim::ReadFileBytes(path, &bytes, &reason)) return Fail(given + ": " + reason + give);
    const qel::sim::BinaryInfo info = qel::sim::ReadBinary(bytes);
    if (!IsProgramFor(info, target.format, target.machines[0])) {
      return Fail(given + " is " + Form(info) + ", not a program for " + Quoted(target.folder) +
                  give);
    }
    // A later --host-for with the same folder replaces the earlier one.
    out_->check.hosts[folder] = path;
    return true;
  }

  // The emulator must be a file that may be run; whether it runs the host shows when check
  // starts it.
  bool Emulator() {
    std::vector<std::string> folders;
    for (const qel::sim::EmulatedPlatform& p : qel::sim::kEmulatedPlatforms) {
      folders.emplace_back(p.folder);
    }
    const std::string example =
        std::string("/usr/bin/") + qel::sim::kEmulatedPlatforms[0].emulators[0];
    std::string folder;
    std::string path;
    if (!FolderAndPath("--emulator", folders, " under an emulator", example, &folder, &path)) {
      return false;
    }
    const qel::sim::EmulatedPlatform* platform = qel::sim::EmulatedPlatformNamed(folder);
    namespace fs = std::filesystem;
    std::error_code error;
    // The overload with an error code doesn't throw. A path whose status can't be read then counts
    // as not existing and gets the first reason below.
    const fs::file_status status = fs::status(path, error);
    const fs::perms run = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    std::string reason;
    // The order matters: the kind of file and its permissions mean something only once the file is
    // known to exist.
    if (!fs::exists(status)) {
      reason = "no such file";
    } else if (!fs::is_regular_file(status)) {
      reason = "not a file";
    } else if ((status.permissions() & run) == fs::perms::none) {
      // One execute bit of the three is enough, whether or not it applies to the current user.
      reason = "not executable";
    }
    if (!reason.empty()) {
      return Fail("--emulator " + Quoted(platform->folder) + "=" + path + ": " + reason +
                  "; give " + platform->emulators[0] + " (Debian's " + platform->emulator_package +
                  ")");
    }
    out_->check.emulators[platform->folder] = path;
    return true;
  }

  // Reads one step starting at its verb and moves at_ to the step's last word, so Parse goes on
  // with the next step or option.
  bool RunStep(const std::string& word) {
    Step step;
    if (word == "call") {
      step.kind = Step::Kind::kCall;
      if (at_ + 1 >= args_.size()) return Fail("call needs a DECLARATION, as inspect shows it");
      step.target = args_[++at_];
      // The word nil belongs to the step only directly after the declaration. It is looked at
      // first and consumed only if it matches, so the start of another step is left in place.
      step.nil = at_ + 1 < args_.size() && args_[at_ + 1] == "nil";
      if (step.nil) ++at_;
    } else if (word == "set") {
      step.kind = Step::Kind::kSet;
      // Both words must be there before either is read. The value is not tested for a dash, so a
      // negative integer is taken as a value and not as an option.
      if (at_ + 2 >= args_.size() || !IsProperty(args_[at_ + 1])) {
        return Fail(
            "set needs MODULE.PROPERTY and a VALUE, as in set QelGlobalsKVX.Debugging true");
      }
      step.target = args_[++at_];
      step.text = args_[++at_];
      if (step.text == "true" || step.text == "false") {
        step.value = step.text == "true";
      } else {
        char* end = nullptr;
        // strtoll sets errno on overflow but doesn't clear it on success, so an old ERANGE would
        // make a good number look too large.
        errno = 0;
        const long long number = std::strtoll(step.text.c_str(), &end, 10);
        // An empty text is tested for by itself, because strtoll leaves end at its terminator and
        // that looks like a number read in full.
        if (step.text.empty() || *end != '\0' || errno == ERANGE) {
          return Fail("set " + step.target + " takes true, false or an integer, not " +
                      Quoted(step.text));
        }
        step.value = static_cast<int64_t>(number);
      }
    } else if (word == "get") {
      step.kind = Step::Kind::kGet;
      if (at_ + 1 >= args_.size() || !IsProperty(args_[at_ + 1])) {
        return Fail("get needs MODULE.PROPERTY, as in get QelGlobalsKVX.Debugging");
      }
      step.target = args_[++at_];
    } else {
      return Fail("unknown step " + Quoted(word) +
                  "; the steps are call DECLARATION [nil], set MODULE.PROPERTY VALUE and get "
                  "MODULE.PROPERTY");
    }
    out_->steps.push_back(std::move(step));
    return true;
  }

  static bool IsProperty(const std::string& text) {
    // Both sides of the first dot must hold something, so .Debugging and QelGlobalsKVX. are
    // refused. SplitProperty relies on this and doesn't check again.
    const size_t dot = text.find('.');
    return dot != std::string::npos && dot != 0 && dot + 1 < text.size();
  }

  static constexpr const char* kVersionConflict =
      "--host-version and --no-version-service exclude each other; give one";

  std::vector<std::string> args_;
  Invocation* out_ = nullptr;
  size_t at_ = 0;
  // Needed because config.version has a default: its value alone can't show whether the user gave
  // one.
  bool version_given_ = false;
  bool no_version_ = false;
  bool help_ = false;
  std::string error_;
};

void PrintHostAndVersion(const qel::sim::HostConfig& config, const SimHost& host) {
  if (config.version) {
    const std::string xojo = InXojoSpelling(*config.version);
    // The temporary string lasts until printf returns. 2013.04 is shown with (2013r4) after it, a
    // version without a spelling as the bare number.
    std::printf("host version %.10g%s\n", *config.version,
                xojo.empty() ? "" : (" (" + xojo + ")").c_str());
  } else {
    std::printf("host without a version service\n");
  }
  // Has to be asked after Load, because the plug-in reports it while it runs.
  if (auto version = host.registered_plugin_version()) {
    std::printf("plug-in interface version %u\n", *version);
  } else {
    std::printf("plug-in interface version not reported\n");
  }
}

// The declared parameters but the extended object, as words in registers: Booleans false,
// Integers 0, a byref Integer the address of a slot that holds 7 before the call. A module's
// declaration lists the object as its first parameter; a class extension's does not list it.
std::vector<qel::HostWord> DefaultArguments(const std::string& declaration,
                                            qel::HostInteger* byref_slot) {
  std::vector<qel::HostWord> words;
  const size_t open = declaration.find('(');
  const size_t close = declaration.find(')');
  // A declaration without parentheses, such as KindKVX as String, gives no words.
  if (open == std::string::npos || close == std::string::npos) return words;
  std::string list = declaration.substr(open + 1, close - open - 1);
  size_t at = 0;
  bool first = true;
  // The test includes the end so that the last parameter is read as well. An empty list makes one
  // round with an empty parameter, which adds nothing.
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    const std::string parameter = qel::sim::Lower(list.substr(at, comma - at));
    at = comma + 1;
    // For (extends ref as FolderItem, byref n as Integer) the first parameter is skipped, the
    // second gives the address of the slot, and the result is one word. Call puts the object in
    // front itself.
    const bool extended_object = first && parameter.compare(0, 8, "extends ") == 0;
    first = false;
    if (extended_object) continue;
    if (parameter.find("byref") != std::string::npos) {
      *byref_slot = 7;
      // The word is the address of the caller's variable, which must stay alive until the member
      // has been called.
      words.push_back(qel::sim::Word(byref_slot));
    } else if (!parameter.empty()) {
      words.push_back(0);
    }
  }
  return words;
}

// A crash inside the plug-in names the file, what the host was doing and the last service asked
// for.
class CrashContext {
 public:
  explicit CrashContext(const std::string& plugin) : head_(plugin + ": crashed") {}

  void ServiceAsked(const std::string& name, bool offered) {
    // A refused name is marked, since a plug-in may crash by using the null it was given.
    last_service_ = "after asking for " + name + (offered ? "" : " (not offered)");
    // Once the start is over, the report names the step in progress, and a service request doesn't
    // replace it.
    if (starting_) Set("while starting, " + last_service_);
  }
  void Starting() {
    starting_ = true;
    Set("while starting, before asking for any service");
  }
  // Must be called before the work it describes, because the report has to be in place when the
  // crash happens.
  void Doing(const std::string& what) {
    starting_ = false;
    Set(what);
  }

 private:
  void Set(const std::string& tail) {
    std::fflush(stdout);  // what was printed comes before the crash's line
    qel::sim::SetCrashReport(head_, tail);
  }

  std::string head_;
  std::string last_service_;
  bool starting_ = false;
};

// An answer as the user reads it, a nil string with what the user's program sees of it.
std::string Shown(const qel::sim::MemberResult& result) {
  // A nil string is told from an empty one by its missing bytes. The other answers go through
  // Describe unchanged.
  const auto* string = std::get_if<qel::sim::StringAnswer>(&result);
  return string != nullptr && !string->bytes ? "nil (the program sees \"\")"
                                             : qel::sim::Describe(result);
}

// Plays one call step: finds the member, builds its words, calls it and prints the answer. The
// flag turns false when the member is missing; an exception the plug-in raises is printed and
// doesn't count as a failure.
void Call(SimHost& host, const Step& step, bool* ok) {
  const std::string& declaration = step.target;
  auto member = host.FindMember(declaration);
  if (!member) {
    std::printf("call %s: no such member on this host\n", declaration.c_str());
    *ok = false;
    return;
  }
  // Created only when the member takes an object and the step doesn't ask for nil, so null here
  // covers both other cases.
  HostObject item = member->takes_object && !step.nil ? host.NewInstance("FolderItem") : nullptr;
  qel::HostInteger byref_slot = 0;
  std::vector<qel::HostWord> words = DefaultArguments(declaration, &byref_slot);
  // The object goes in as the first word even when it is null, so the parameters after it keep
  // their places.
  if (member->takes_object) words.insert(words.begin(), qel::sim::Word(item));
  const qel::sim::MemberAnswer answer =
      qel::sim::PlayMember(host, member->function, declaration, words);

  std::printf("call %s%s: %s", declaration.c_str(),
              member->takes_object && step.nil ? " on nil" : "", Shown(answer.result).c_str());
  // The declaration is searched as well, because a member may set the slot to 0 and that result
  // has to be shown too.
  if (byref_slot != 0 || declaration.find("byref") != std::string::npos) {
    std::printf(", byref slot 7 -> %lld", static_cast<long long>(byref_slot));
  }
  std::printf("\n");
  for (const qel::sim::RaisedException& e : answer.raised) {
    std::printf("  raised %s, Message \"%s\", ErrorNumber %lld\n", e.class_name.c_str(),
                e.message.value_or("").c_str(), static_cast<long long>(e.error_number));
  }
  // Gives back the reference taken by NewInstance above; a nil call has none to return.
  if (item != nullptr) host.Release(item);
}

// Needs a dot in the text, which IsProperty checked while parsing. Only the first dot splits, so
// A.B.C is module A with property B.C.
void SplitProperty(const std::string& text, std::string* module, std::string* property) {
  const size_t dot = text.find('.');
  *module = text.substr(0, dot);
  *property = text.substr(dot + 1);
}

// Runs the steps in order on one host, so a property set by one step holds for the next. A failed
// step doesn't stop the others, but one failure makes the result 1.
int RunSteps(SimHost& host, const std::vector<Step>& steps, CrashContext* crash) {
  bool ok = true;
  for (const Step& step : steps) {
    std::string module;
    std::string property;
    if (step.kind == Step::Kind::kCall) {
      crash->Doing("in call " + step.target);
      Call(host, step, &ok);
      continue;
    }
    SplitProperty(step.target, &module, &property);
    if (step.kind == Step::Kind::kSet) {
      crash->Doing("in set " + step.target + " " + step.text);
      const bool set = host.SetModuleProperty(module, property, step.value);
      std::printf("set %s = %s: %s\n", step.target.c_str(), step.text.c_str(),
                  set ? "done" : "no such module property on this host");
      // Keeps an earlier failure: ok can go from true to false here but not back.
      ok = set && ok;
    } else {
      crash->Doing("in get " + step.target);
      auto value = host.GetModuleProperty(module, property);
      std::printf(
          "get %s: %s\n", step.target.c_str(),
          value ? qel::sim::Describe(*value).c_str() : "no such module property on this host");
      ok = value.has_value() && ok;
    }
  }
  return ok ? 0 : 1;
}

int Kind(SimHost& host, const Invocation& invocation, CrashContext* crash) {
  // The property is touched only under --debug. If it can't be set, the user is told and the kinds
  // are still asked for.
  if (invocation.debug && !host.SetModuleProperty("QelGlobalsKVX", "Debugging", true)) {
    std::printf("(no module on this host: Debugging cannot be switched on)\n");
  }
  // The method may be registered with the object as a listed parameter or as a class extension,
  // whose declaration doesn't list it. Both are tried, and both are called below with the item as
  // the single word.
  auto member = host.FindMember("KindKVX(extends ref as FolderItem) as String");
  if (!member) member = host.FindMember("KindKVX as String");
  if (!member) {
    std::printf("KindKVX is not registered on this host\n");
    return 1;
  }
  const qel::sim::PathEncoding& encoding = *invocation.encoding;
  int status = 0;
  for (const std::string& path : invocation.paths) {
    std::string bytes;
    if (!qel::sim::EncodePath(path, encoding.bytes_in, &bytes)) {
      std::printf("%s: cannot be held in %s\n", path.c_str(), encoding.name);
      // A path that the encoding can't hold makes the exit status 1, and the remaining paths are
      // still played.
      status = 1;
      continue;
    }
    crash->Doing("in KindKVX for " + path);
    HostObject item = host.NewFolderItem(bytes, encoding.tag);
    const qel::sim::MemberAnswer answer =
        qel::sim::PlayMember(host, member->function, "KindKVX as String", {qel::sim::Word(item)});
    std::printf("%s: %s\n", path.c_str(), Shown(answer.result).c_str());
    // The item is made for this path and held once here, so a count other than 1 after the call
    // means that the member left the references unbalanced.
    if (host.RefCount(item) != 1) std::printf("  the folder item was left locked\n");
    host.Release(item);
  }
  return status;
}

int Play(const Invocation& invocation) {
  qel::sim::HostConfig config = invocation.config;
  config.echo_service_requests = invocation.services;
  // Under `kind --debug` the lines are shown where they arrive, between the answers.
  config.echo_debug_lines = invocation.command == "kind" && invocation.debug;
  // Declared before the host so that it is destroyed after it. The callback below holds a
  // reference to it, and the host's end may still run plug-in code that asks for services.
  CrashContext crash(invocation.file);
  config.on_service_request = [&crash](const std::string& name, bool offered) {
    crash.ServiceAsked(name, offered);
  };

  SimHost host(config);
  std::string error;
  // Set before Load, which runs REALPluginMain and with it the plug-in's first service requests.
  crash.Starting();
  if (!host.Load(invocation.file, &error)) {
    std::cerr << "qelhost: " << error << "\n";
    return 1;
  }
  PrintHostAndVersion(config, host);
  int status = 0;
  if (invocation.command == "inspect") {
    std::cout << qel::sim::DescribeRegistrations(host);
  } else if (invocation.command == "run") {
    status = RunSteps(host, invocation.steps, &crash);
  } else {
    // Main has sent check elsewhere, so what is left is kind.
    status = Kind(host, invocation, &crash);
  }
  // Lines echoed on arrival are not printed a second time.
  if (!config.echo_debug_lines) {
    for (const std::string& line : host.debug_lines()) std::cout << "debugger: " << line << "\n";
  }
  for (const std::string& fault : host.faults()) std::cout << "HOST FAULT: " << fault << "\n";
  // The host's end runs the plug-in's destructors and unloads it.
  crash.Doing("while the host ended");
  // A host fault outweighs the command's own result: status 0 with one fault gives 1.
  return host.faults().empty() ? status : 1;
}

int Main(const std::vector<std::string>& args) {
  // The program's name is args[0], so fewer than two means that no command was given. The usage
  // goes to the error stream with status 2, while asking for it with --help prints to standard
  // output with status 0.
  if (args.size() < 2) {
    std::cerr << Usage();
    return 2;
  }
  if (args[1] == "--help" || args[1] == "-h") {
    std::cout << Usage();
    return 0;
  }
  Invocation invocation;
  Parser parser(args);
  if (!parser.Parse(&invocation)) {
    // Help found in the middle of the arguments is not an error, so it is tested before the
    // message is printed.
    if (parser.help()) {
      std::cout << Usage();
      return 0;
    }
    std::cerr << "qelhost: " << parser.error() << "\n";
    return 2;
  }
  // Branches off before the file is read as a library, since here it names a package.
  if (invocation.command == "check") {
    return qel::sim::CheckPackage(invocation.file, invocation.check);
  }
  std::string bytes;
  std::string reason;
  // Reading the file once ahead of Load gives an unreadable path status 2, like other wrong
  // arguments. A file that can be read but not loaded gives 1 from Play.
  if (!qel::sim::ReadFileBytes(invocation.file, &bytes, &reason)) {
    std::cerr << "qelhost: cannot read " << invocation.file << ": " << reason << "\n";
    return 2;
  }
  return Play(invocation);
}

}  // namespace

int main(int argc, char** argv) { return Main(qel::sim::ProgramArguments(argc, argv)); }
