// qelhost: loads the plug-in into the simulated host and shows what it did.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "sim_host.h"

namespace {

int Usage() {
  std::cerr << "usage: qelhost inspect PLUGIN [--host-version V | --no-version-service]"
               " [--missing SERVICE]...\n";
  return 2;
}

int Inspect(int argc, char** argv) {
  if (argc < 3) return Usage();
  qel::sim::HostConfig config;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--host-version" && i + 1 < argc) {
      char* end = nullptr;
      config.version = std::strtod(argv[++i], &end);
      if (end == nullptr || *end != '\0') return Usage();
    } else if (option == "--no-version-service") {
      config.version.reset();
    } else if (option == "--missing" && i + 1 < argc) {
      config.missing.insert(argv[++i]);
    } else {
      return Usage();
    }
  }
  qel::sim::SimHost host(config);
  std::string error;
  if (!host.Load(argv[2], &error)) {
    std::cerr << "qelhost: " << error << "\n";
    return 1;
  }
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
  std::cout << qel::sim::DescribeRegistrations(host);
  for (const std::string& line : host.debug_lines()) std::cout << "debugger: " << line << "\n";
  for (const std::string& fault : host.faults()) std::cout << "HOST FAULT: " << fault << "\n";
  return host.faults().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "inspect") == 0) return Inspect(argc, argv);
  return Usage();
}
