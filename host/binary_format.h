#ifndef QEL_HOST_BINARY_FORMAT_H_
#define QEL_HOST_BINARY_FORMAT_H_

// What a library file is, read from its own headers: PE, ELF, Mach-O or a fat
// Mach-O; the machine of each part; the names it exports; the version it declares.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::sim {

enum class BinaryFormat { kUnknown, kPe, kElf, kMachO, kFatMachO };

enum class Machine { kOther, kX86, kX86_64, kArm, kArm64 };

// One architecture's code: the whole file, or one slice of a fat Mach-O.
struct BinaryPart {
  Machine machine = Machine::kOther;
  uint32_t machine_code = 0;  // as the header numbers it
  bool is_library = false;    // a DLL, a shared object, a dylib or a bundle
  bool exports_read = false;  // false when the export table could not be read
  std::vector<std::string> exports;
  std::string error;  // why the part could not be read in full
  // A PE file's version resource (its ProductVersion, else its FileVersion, else the fixed
  // product version); in an ELF file the text after kElfVersionTag; empty when none is read.
  std::string version;
};

// Marks the version in an ELF library, as `strings` shows it: QEL_VERSION=1.0.0.
constexpr char kElfVersionTag[] = "QEL_VERSION=";

struct BinaryInfo {
  BinaryFormat format = BinaryFormat::kUnknown;
  std::vector<BinaryPart> parts;  // one, or one per slice of a fat Mach-O
};

BinaryInfo ReadBinary(std::string_view bytes);

// "PE", "ELF", "Mach-O", "fat Mach-O" or "an unknown format".
const char* FormatName(BinaryFormat format);
// The format and each part's machine: "PE for AMD64", "fat Mach-O for x86_64 and arm64".
std::string FormAndMachines(const BinaryInfo& info);
// The machine as the format's own tools name it: AMD64 in PE, x86-64 in ELF, x86_64 in Mach-O.
std::string MachineName(BinaryFormat format, const BinaryPart& part);

}  // namespace qel::sim

#endif  // QEL_HOST_BINARY_FORMAT_H_
