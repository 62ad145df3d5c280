// qelhost: loads the plug-in into the simulated host and shows what it did.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "host_platform.h"
#include "member_player.h"
#include "package_check.h"
#include "path_encodings.h"
#include "sim_host.h"
#include "text_helpers.h"

namespace {

using qel::HostObject;
using qel::sim::SimHost;

int Usage() {
  std::cerr
      << "usage: qelhost inspect PLUGIN [HOST OPTION]... [--services]\n"
         "       qelhost run PLUGIN [HOST OPTION]... STEP...\n"
         "       qelhost kind PLUGIN [HOST OPTION]... [--path-encoding E] [--debug] PATH...\n"
         "       qelhost check PACKAGE [--windows-host QELHOST_EXE]\n"
         "host options: --host-version V | --no-version-service, --missing SERVICE (repeatable)\n"
         "inspect --services: first each name the plug-in asks the resolver for, as it\n"
         "                    asks, offered or not\n"
         "steps:  call DECLARATION [nil]   call an extension, module or global method as\n"
         "                                 registered; an extension method gets a new\n"
         "                                 FolderItem, or nil\n"
         "        set MODULE.PROPERTY VALUE  assign true, false or an integer\n"
         "        get MODULE.PROPERTY\n"
         "kind: what KindKVX answers for a folder item of each path; E is how the host\n"
         "      keeps the path: utf8 (default), utf16, ascii, windows-latin1 or unknown\n"
         "      (Windows Latin 1 bytes tagged with no encoding); --debug switches\n"
         "      Debugging on and prints the debugger strings as they arrive\n"
         "check: the package's layout, each library's format, machine and entry, and the\n"
         "       start of each part this machine loads (Windows x86-64 under wine)\n";
  return 2;
}

// Reads host options from argv[first...]; the rest are left in `rest`.
bool ParseHostOptions(const std::vector<std::string>& args, size_t first,
                      qel::sim::HostConfig* config, std::vector<std::string>* rest) {
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--host-version" && i + 1 < args.size()) {
      char* end = nullptr;
      config->version = std::strtod(args[++i].c_str(), &end);
      if (end == nullptr || *end != '\0') return false;
    } else if (option == "--no-version-service") {
      config->version.reset();
    } else if (option == "--missing" && i + 1 < args.size()) {
      config->missing.insert(args[++i]);
    } else {
      rest->push_back(option);
    }
  }
  return true;
}

void PrintHostAndVersion(const qel::sim::HostConfig& config, const SimHost& host) {
  if (config.version) {
    std::printf("host version %.10g\n", *config.version);
  } else {
    std::printf("host without a version service\n");
  }
  if (auto version = host.registered_plugin_version()) {
    std::printf("plug-in interface version %u\n", *version);
  } else {
    std::printf("plug-in interface version not reported\n");
  }
}

// The declared parameters but the extended object, as words in registers: Booleans false,
// Integers 0, a byref Integer the address of a slot that holds 7 before the call. A module's
// declaration lists the object as its first parameter; a class extension's does not list it.
std::vector<uint64_t> DefaultArguments(const std::string& declaration, int64_t* byref_slot) {
  std::vector<uint64_t> words;
  const size_t open = declaration.find('(');
  const size_t close = declaration.find(')');
  if (open == std::string::npos || close == std::string::npos) return words;
  std::string list = declaration.substr(open + 1, close - open - 1);
  size_t at = 0;
  bool first = true;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    const std::string parameter = qel::sim::Lower(list.substr(at, comma - at));
    at = comma + 1;
    const bool extended_object = first && parameter.compare(0, 8, "extends ") == 0;
    first = false;
    if (extended_object) continue;
    if (parameter.find("byref") != std::string::npos) {
      *byref_slot = 7;
      words.push_back(qel::sim::Word(byref_slot));
    } else if (!parameter.empty()) {
      words.push_back(0);
    }
  }
  return words;
}

bool Call(SimHost& host, const std::string& declaration, bool nil_object) {
  auto member = host.FindMember(declaration);
  if (!member) {
    std::printf("call %s: no such member on this host\n", declaration.c_str());
    return false;
  }
  HostObject item = member->takes_object && !nil_object ? host.NewInstance("FolderItem") : nullptr;
  int64_t byref_slot = 0;
  std::vector<uint64_t> words = DefaultArguments(declaration, &byref_slot);
  if (member->takes_object) words.insert(words.begin(), qel::sim::Word(item));
  const qel::sim::MemberAnswer answer =
      qel::sim::PlayMember(host, member->function, declaration, words);

  std::printf("call %s%s: ", declaration.c_str(),
              member->takes_object && nil_object ? " on nil" : "");
  const auto* string = std::get_if<qel::sim::StringAnswer>(&answer.result);
  std::printf("%s", string != nullptr && !string->bytes
                        ? "nil (the empty string)"
                        : qel::sim::Describe(answer.result).c_str());
  if (byref_slot != 0 || declaration.find("byref") != std::string::npos) {
    std::printf(", byref slot 7 -> %lld", static_cast<long long>(byref_slot));
  }
  std::printf("\n");
  for (const qel::sim::RaisedException& e : answer.raised) {
    std::printf("  raised %s, Message \"%s\", ErrorNumber %lld\n", e.class_name.c_str(),
                e.message.value_or("").c_str(), static_cast<long long>(e.error_number));
  }
  if (item != nullptr) host.Release(item);
  return true;
}

bool SplitProperty(const std::string& text, std::string* module, std::string* property) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  *module = text.substr(0, dot);
  *property = text.substr(dot + 1);
  return true;
}

int RunSteps(SimHost& host, const std::vector<std::string>& steps) {
  bool ok = true;
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string module;
    std::string property;
    if (steps[i] == "call" && i + 1 < steps.size()) {
      const std::string declaration = steps[++i];
      const bool nil = i + 1 < steps.size() && steps[i + 1] == "nil";
      if (nil) ++i;
      ok = Call(host, declaration, nil) && ok;
    } else if (steps[i] == "set" && i + 2 < steps.size() &&
               SplitProperty(steps[i + 1], &module, &property)) {
      const std::string text = steps[i + 2];
      i += 2;
      qel::sim::PropertyValue value =
          text == "true" ? qel::sim::PropertyValue(true)
          : text == "false"
              ? qel::sim::PropertyValue(false)
              : qel::sim::PropertyValue(static_cast<int64_t>(std::atoll(text.c_str())));
      const bool set = host.SetModuleProperty(module, property, value);
      std::printf("set %s.%s = %s: %s\n", module.c_str(), property.c_str(), text.c_str(),
                  set ? "done" : "no such module property on this host");
      ok = set && ok;
    } else if (steps[i] == "get" && i + 1 < steps.size() &&
               SplitProperty(steps[++i], &module, &property)) {
      auto value = host.GetModuleProperty(module, property);
      std::printf(
          "get %s.%s: %s\n", module.c_str(), property.c_str(),
          value ? qel::sim::Describe(*value).c_str() : "no such module property on this host");
      ok = value.has_value() && ok;
    } else {
      return Usage();
    }
  }
  return ok ? 0 : 1;
}

int Kind(SimHost& host, const std::vector<std::string>& rest) {
  const qel::sim::PathEncoding* encoding = &qel::sim::kPathEncodings[0];
  bool debug = false;
  std::vector<std::string> paths;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == "--path-encoding" && i + 1 < rest.size()) {
      const std::string name = rest[++i];
      encoding = nullptr;
      for (const qel::sim::PathEncoding& e : qel::sim::kPathEncodings) {
        if (name == e.name) encoding = &e;
      }
      if (encoding == nullptr) return Usage();
    } else if (rest[i] == "--debug") {
      debug = true;
    } else {
      paths.push_back(rest[i]);
    }
  }
  if (paths.empty()) return Usage();
  if (debug && !host.SetModuleProperty("QelGlobalsKVX", "Debugging", true)) {
    std::printf("(no module on this host: Debugging cannot be switched on)\n");
  }
  auto member = host.FindMember("KindKVX(extends ref as FolderItem) as String");
  if (!member) member = host.FindMember("KindKVX as String");
  if (!member) {
    std::printf("KindKVX is not registered on this host\n");
    return 1;
  }
  int status = 0;
  for (const std::string& path : paths) {
    std::string bytes;
    if (!qel::sim::EncodePath(path, encoding->bytes_in, &bytes)) {
      std::printf("%s: cannot be held in %s\n", path.c_str(), encoding->name);
      status = 1;
      continue;
    }
    HostObject item = host.NewFolderItem(bytes, encoding->tag);
    const qel::sim::MemberAnswer answer =
        qel::sim::PlayMember(host, member->function, "KindKVX as String", {qel::sim::Word(item)});
    std::printf("%s: %s\n", path.c_str(), qel::sim::Describe(answer.result).c_str());
    if (host.RefCount(item) != 1) std::printf("  the folder item was left locked\n");
    host.Release(item);
  }
  return status;
}

int Main(const std::vector<std::string>& args) {
  if (args.size() < 3) return Usage();
  const std::string& command = args[1];
  if (command == "check") {
    qel::sim::PackageCheckOptions options;
    if (args.size() == 5 && args[3] == "--windows-host") {
      options.windows_host = args[4];
    } else if (args.size() != 3) {
      return Usage();
    }
    return qel::sim::CheckPackage(args[2], options);
  }
  if (command != "inspect" && command != "run" && command != "kind") return Usage();
  qel::sim::HostConfig config;
  std::vector<std::string> rest;
  if (!ParseHostOptions(args, 3, &config, &rest)) return Usage();
  if (command == "inspect") {
    config.echo_service_requests = rest.size() == 1 && rest[0] == "--services";
    if (rest.size() != (config.echo_service_requests ? 1 : 0)) return Usage();
  }
  // Under `kind --debug` the lines are shown where they arrive, between the answers.
  for (const std::string& word : rest)
    config.echo_debug_lines |= command == "kind" && word == "--debug";

  SimHost host(config);
  std::string error;
  if (!host.Load(args[2], &error)) {
    std::cerr << "qelhost: " << error << "\n";
    return 1;
  }
  PrintHostAndVersion(config, host);
  int status = 0;
  if (command == "inspect") {
    std::cout << qel::sim::DescribeRegistrations(host);
  } else if (command == "run") {
    status = RunSteps(host, rest);
  } else {
    status = Kind(host, rest);
  }
  if (!config.echo_debug_lines) {
    for (const std::string& line : host.debug_lines()) std::cout << "debugger: " << line << "\n";
  }
  for (const std::string& fault : host.faults()) std::cout << "HOST FAULT: " << fault << "\n";
  return host.faults().empty() ? status : 1;
}

}  // namespace

int main(int argc, char** argv) { return Main(qel::sim::ProgramArguments(argc, argv)); }
