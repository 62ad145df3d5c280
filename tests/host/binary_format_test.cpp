/*
 * Checks ReadBinary against small PE, ELF, Mach-O and fat files assembled in memory. The builders
 * Pe, Elf, MachO and Fat lay out headers and tables through the one byte writer, Image, and their
 * results become rows of kBinaryCases beside the report expected for each. That table drives two
 * parameterized tests: one compares the report for the whole file, the other reads the same file
 * cut at each shorter length. A last test leaves the table and reads the plug-in and the program
 * from disk.
 */
#include "binary_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host_platform.h"
#include "sim_host.h"
#include "support/case_name.h"
#include "support/file_bytes.h"

namespace qel::sim {
namespace {

// Builds a file: fields of either byte order at any offset, the file growing to hold them.
class Image {
 public:
  // One byte order holds for the whole image, so a fat file, whose header is big-endian, takes its
  // little-endian slices as finished bytes.
  explicit Image(bool big_endian = false) : big_endian_(big_endian) {}
  Image& Put(size_t offset, uint64_t value, int size) {
    Grow(offset + static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
      // Least significant byte first, or last when big-endian: Put(0, 0x1234, 2) stores 34 12,
      // while a big-endian image uses shifts 8 and 0 and stores 12 34.
      const int shift = 8 * (big_endian_ ? size - 1 - i : i);
      bytes_[offset + static_cast<size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
    }
    return *this;
  }
  Image& Text(size_t offset, const std::string& text) {  // with its terminating zero
    // The extra byte is the terminating zero. It comes from the fill in Grow and is not written,
    // so a text must end where no other field has put a byte.
    Grow(offset + text.size() + 1);
    bytes_.replace(offset, text.size(), text);
    return *this;
  }
  Image& Bytes(size_t offset, const std::string& bytes) {
    Grow(offset + bytes.size());
    bytes_.replace(offset, bytes.size(), bytes);
    return *this;
  }
  size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

 private:
  // Never shrinks, so fields can be put in any order. Gaps read as zero, which is why the builders
  // skip most fields whose value is zero.
  void Grow(size_t size) {
    if (bytes_.size() < size) bytes_.resize(size, '\0');
  }
  std::string bytes_;
  bool big_endian_;
};

// A block of a version resource: length, value length (in units for a text), type, UTF-16
// key, then the value and the children, each on a 4-byte boundary.
std::string VersionBlock(const std::string& key, const std::string& value, bool text,
                         const std::vector<std::string>& children = {}) {
  // Widens each character with a zero byte and ends with a two-byte zero: "AB" becomes 41 00 42 00
  // 00 00. This is right for ASCII alone.
  auto utf16 = [](const std::string& ascii) {
    std::string units;
    for (char c : ascii) units += {c, '\0'};
    return units + std::string(2, '\0');
  };
  // Rounds the size up to a multiple of four: 41 becomes 44, and 44 stays as it is.
  auto pad = [](std::string* bytes) { bytes->resize((bytes->size() + 3) & ~size_t{3}, '\0'); };
  Image f;
  // The length at offset 0 stays zero until the block is complete. A text's value length counts
  // its terminator, so "2.3.4" gives 6 units, while a binary value is counted in bytes.
  f.Put(2, text ? value.size() + 1 : value.size(), 2).Put(4, text ? 1 : 0, 2);
  std::string block = f.bytes() + utf16(key);
  pad(&block);
  block += text ? utf16(value) : value;
  for (const std::string& child : children) {
    // Padding goes before each child, so it counts in this block's length, and nothing is padded
    // after the last child.
    pad(&block);
    block += child;
  }
  // Filled in last because the length covers the children too. It has two bytes, so a block must
  // stay below 65536 bytes.
  block[0] = static_cast<char>(block.size() & 0xFF);
  block[1] = static_cast<char>(block.size() >> 8);
  return block;
}

// VS_VERSION_INFO with the fixed product version `major.minor.patch.build`, and the texts
// given, under one translation.
std::string VersionInfo(const uint16_t (&product)[4],
                        const std::vector<std::pair<std::string, std::string>>& texts) {
  Image fixed;
  fixed.Put(0, 0xFEEF04BD, 4).Put(4, 0x10000, 4);
  // Each 32-bit word packs two numbers, the first in the high half: {5, 6, 7, 8} becomes
  // 0x00050006 and 0x00070008. The file version at offsets 8 and 12 stays zero, so a reader that
  // took that one would fail the case.
  fixed.Put(16, uint64_t{product[0]} << 16 | product[1], 4)
      .Put(20, uint64_t{product[2]} << 16 | product[3], 4);
  // The value is zero already; the call stretches the structure to its full 52 bytes.
  fixed.Put(48, 0, 4);
  std::vector<std::string> strings;
  for (const auto& [name, value] : texts) strings.push_back(VersionBlock(name, value, true));
  std::vector<std::string> children;
  // Without texts the block has no children, which leaves the fixed numbers as the one source of a
  // version.
  if (!texts.empty()) {
    children.push_back(
        VersionBlock("StringFileInfo", "", true, {VersionBlock("040904B0", "", true, strings)}));
  }
  return VersionBlock("VS_VERSION_INFO", fixed.bytes(), false, children);
}

// A PE file with one section at RVA 0x1000 holding the export directory and its names and,
// given a version resource, a second at RVA 0x2000 holding the resource tree down to it.
std::string Pe(uint16_t machine, bool plus, bool dll, const std::vector<std::string>& exports,
               const std::string& version_info = {}) {
  Image f;
  // The field at 0x3C points to the PE signature. The signature is built with an explicit length
  // because its two zeros would otherwise end the literal early.
  f.Text(0, "MZ").Put(0x3C, 0x40, 4).Bytes(0x40, std::string("PE\0\0", 4));
  const size_t coff = 0x44;
  // 16 data directories of 8 bytes follow 112 bytes of fields in PE32+ and 96 in PE32, giving 240
  // and 224.
  const size_t optional_size = plus ? 240 : 224;
  f.Put(coff, machine, 2)
      .Put(coff + 2, version_info.empty() ? 1 : 2, 2)
      .Put(coff + 16, optional_size, 2);
  f.Put(coff + 18, dll ? 0x2002 : 0x0002, 2);
  const size_t optional = coff + 20;
  f.Put(optional, plus ? 0x20B : 0x10B, 2).Put(optional + (plus ? 108 : 92), 16, 4);
  const size_t directories = optional + (plus ? 112 : 96);
  const size_t section = optional + optional_size;
  const size_t raw = 0x400;
  const uint32_t rva = 0x1000;
  // The export directory is entry 0 of the data directories. Without exports it stays zero, though
  // the section is still there.
  if (!exports.empty()) f.Put(directories, rva, 4).Put(directories + 4, 0x200, 4);
  f.Text(section, ".edata").Put(section + 8, 0x200, 4).Put(section + 12, rva, 4);
  // An RVA maps to the file as rva - 0x1000 + 0x400. The section claims 0x200 bytes, yet a file
  // without resources ends at the last field or name written, and the table expects it to be read
  // all the same.
  f.Put(section + 16, 0x200, 4).Put(section + 20, raw, 4);
  // The directory, then the table of name addresses, then the names.
  f.Put(raw + 24, exports.size(), 4).Put(raw + 32, rva + 40, 4);
  // Names start after the address table. With two exports that is 40 + 8 = 48, so "REALPluginMain"
  // has RVA 0x1030 and, 15 bytes on, "Other" has 0x103F.
  size_t name_at = 40 + 4 * exports.size();
  for (size_t i = 0; i < exports.size(); ++i) {
    f.Put(raw + 40 + 4 * i, rva + name_at, 4).Text(raw + name_at, exports[i]);
    name_at += exports[i].size() + 1;
  }
  if (version_info.empty()) return f.bytes();
  const uint32_t resources = 0x2000;
  const size_t resources_raw = 0x800;
  // The tree takes three directories of 24 bytes and a data entry of 16, 88 in all, rounded up to
  // 0x60 where the version block begins.
  const size_t size = 0x60 + version_info.size();
  f.Put(directories + 16, resources, 4).Put(directories + 20, size, 4);
  f.Text(section + 40, ".rsrc").Put(section + 48, size, 4).Put(section + 52, resources, 4);
  f.Put(section + 56, size, 4).Put(section + 60, resources_raw, 4);
  // Three levels, one entry each: the type, a name, a language; then the data entry.
  const uint64_t kDirectory = 0x80000000;
  // Entry type 16 is the version resource. The high bit of the offset says that another directory
  // follows, here at 24 from the start of the tree.
  f.Put(resources_raw + 14, 1, 2)
      .Put(resources_raw + 16, 16, 4)
      .Put(resources_raw + 20, kDirectory | 24, 4);
  f.Put(resources_raw + 24 + 14, 1, 2)
      .Put(resources_raw + 40, 1, 4)
      .Put(resources_raw + 44, kDirectory | 48, 4);
  // The offset 72 has no high bit, so it leads to the data entry and ends the descent.
  f.Put(resources_raw + 48 + 14, 1, 2)
      .Put(resources_raw + 64, 0x409, 4)
      .Put(resources_raw + 68, 72, 4);
  // The data entry holds an RVA, unlike the offsets above, which count from the start of the tree.
  f.Put(resources_raw + 72, resources + 0x60, 4).Put(resources_raw + 76, version_info.size(), 4);
  f.Bytes(resources_raw + 0x60, version_info);
  return f.bytes();
}

struct ElfSymbol {
  std::string name;
  uint8_t binding;     // 0 local, 1 global, 2 weak
  uint8_t visibility;  // 0 default, 2 hidden
  // The table uses 5 and 7, past the three sections Elf writes, so a reader that looked the index
  // up would find nothing there.
  uint16_t section;    // 0: undefined, an import
};

// An ELF file holding a null section, the dynamic symbols and their names, and with
// `interpreter` a program header that names a program interpreter, as a PIE program has.
std::string Elf(bool wide, bool big_endian, uint16_t machine, uint16_t type,
                const std::vector<ElfSymbol>& symbols, bool interpreter = false) {
  Image f(big_endian);
  // The literal is split because "\x7FE" would take the E as another hex digit.
  f.Bytes(0,
          "\x7F"
          "ELF")
      .Put(4, wide ? 2 : 1, 1)
      .Put(5, big_endian ? 2 : 1, 1);
  f.Put(16, type, 2).Put(18, machine, 2);
  const size_t entry = wide ? 24 : 16;
  const size_t symbols_at = 0x100;
  // One entry more than the symbols given, for the null symbol that opens an ELF symbol table.
  const size_t strings_at = symbols_at + entry * (symbols.size() + 1);
  // The leading zero makes offset 0 the empty name, so the first symbol's name starts at offset 1.
  std::string strings(1, '\0');
  for (size_t i = 0; i < symbols.size(); ++i) {
    const size_t at = symbols_at + entry * (i + 1);
    f.Put(at, strings.size(), 4);
    // Binding sits in the high four bits and the type in the low: 0x12 for a global function, 0x22
    // for a weak one. The 32-bit entry keeps these fields after value and size, hence the other
    // offsets.
    f.Put(at + (wide ? 4 : 12), static_cast<uint64_t>(symbols[i].binding << 4 | 2),
          1);  // a function
    f.Put(at + (wide ? 5 : 13), symbols[i].visibility, 1);
    f.Put(at + (wide ? 6 : 14), symbols[i].section, 2);
    strings += symbols[i].name + '\0';
  }
  f.Bytes(strings_at, strings);
  // The position is not aligned: the five-symbol case puts the headers at 0x190 + 42 + 8 = 0x1C2.
  // Fields there cannot be read through a plain pointer cast.
  const size_t headers = strings_at + strings.size() + 8;
  const size_t header_size = wide ? 64 : 40;
  f.Put(wide ? 0x28 : 0x20, headers, wide ? 8 : 4);
  f.Put(wide ? 0x3A : 0x2E, header_size, 2).Put(wide ? 0x3C : 0x30, 3, 2);
  auto section = [&](size_t index, uint32_t kind, size_t offset, size_t size, uint32_t link) {
    const size_t at = headers + header_size * index;
    f.Put(at + 4, kind, 4);
    f.Put(at + (wide ? 24 : 16), offset, wide ? 8 : 4)
        .Put(at + (wide ? 32 : 20), size, wide ? 8 : 4);
    f.Put(at + (wide ? 40 : 24), link, 4);
  };
  section(0, 0, 0, 0, 0);
  // Type 11 is the dynamic symbol table, and its link, 2, names the string table below. Sections
  // get no names, so type and link are what identify them.
  section(1, 11, symbols_at, entry * (symbols.size() + 1), 2);
  section(2, 3, strings_at, strings.size(), 0);
  // Libraries and position-independent programs share file type 3; the interpreter entry, of
  // program header type 3, is what tells the program apart.
  if (interpreter) {
    const size_t program_headers = headers + header_size * 3;
    f.Put(wide ? 0x20 : 0x1C, program_headers, wide ? 8 : 4);
    f.Put(wide ? 0x36 : 0x2A, wide ? 56 : 32, 2).Put(wide ? 0x38 : 0x2C, 1, 2);
    f.Put(program_headers, 3, 4).Put(program_headers + (wide ? 55 : 31), 0, 1);
  }
  return f.bytes();
}

struct MachOSymbol {
  std::string name;
  uint8_t type;  // 0x0F defined and external; 0x01 undefined; 0x1F private external; 0x24 a stab
};

// A thin 64-bit little-endian Mach-O with a symbol table.
std::string MachO(uint32_t cpu, uint32_t file_type, const std::vector<MachOSymbol>& symbols) {
  Image f;
  f.Put(0, 0xFEEDFACF, 4).Put(4, cpu, 4).Put(12, file_type, 4).Put(16, 1, 4).Put(20, 24, 4);
  // The header takes 32 bytes and the one load command 24, so the symbols start after a gap of 8.
  const size_t symbols_at = 64;
  const size_t strings_at = symbols_at + 16 * symbols.size();
  std::string strings(1, '\0');
  for (size_t i = 0; i < symbols.size(); ++i) {
    f.Put(symbols_at + 16 * i, strings.size(), 4).Put(symbols_at + 16 * i + 4, symbols[i].type, 1);
    f.Put(symbols_at + 16 * i + 5, 1, 1);
    strings += symbols[i].name + '\0';
  }
  f.Bytes(strings_at, strings);
  // Load command 2 is the symbol table: where the symbols start, how many there are, then where
  // the strings start and their size.
  f.Put(32, 0x2, 4).Put(36, 24, 4).Put(40, symbols_at, 4).Put(44, symbols.size(), 4);
  f.Put(48, strings_at, 4).Put(52, strings.size(), 4);
  return f.bytes();
}

std::string Fat(const std::vector<std::pair<uint32_t, std::string>>& slices) {
  Image f(true);
  f.Put(0, 0xCAFEBABE, 4).Put(4, slices.size(), 4);
  // Slices sit 0x1000 apart, matching the alignment of 2 to the power 12 written below. A slice of
  // more than 0x1000 bytes would be partly overwritten by the next.
  size_t at = 0x1000;
  for (size_t i = 0; i < slices.size(); ++i) {
    f.Put(8 + 20 * i, slices[i].first, 4).Put(8 + 20 * i + 8, at, 4);
    f.Put(8 + 20 * i + 12, slices[i].second.size(), 4).Put(8 + 20 * i + 16, 12, 4);
    f.Bytes(at, slices[i].second);
    at += 0x1000;
  }
  return f.bytes();
}

constexpr uint32_t kX86_64 = 0x01000007;
constexpr uint32_t kArm64 = 0x0100000C;
// One symbol of each kind, of which the first alone counts as exported, underscore kept. It must
// stay above kBinaryCases, whose rows read it: globals of one file are initialized in order.
const std::vector<MachOSymbol> kMacSymbols = {
    {"_REALPluginMain", 0x0F}, {"_malloc", 0x01}, {"_helper", 0x1F}, {"entry.c", 0x24}};

struct BinaryCase {
  const char* name;  // letters and digits only: it becomes the test name
  std::string bytes;
  BinaryFormat format;
  std::vector<std::string> machines;  // as MachineName gives them, one a part
  bool is_library;
  std::vector<std::string> exports;  // of every part
  std::string version = {};          // of every part
};

// The three PE version rows fix an order: ProductVersion text, then FileVersion text, then the
// fixed numbers. The ELF tag row needs its explicit length of 31 (13 + 18) for the embedded zeros,
// and its first tag, which is empty, must be passed over. A Java class file opens with the same
// four bytes as a fat file; its next word, 0x34, would mean 52 slices.
const BinaryCase kBinaryCases[] = {
    {"PeAmd64Dll",
     Pe(0x8664, true, true, {"REALPluginMain", "Other"}),
     BinaryFormat::kPe,
     {"AMD64"},
     true,
     {"REALPluginMain", "Other"}},
    {"Pe32I386Dll",
     Pe(0x014C, false, true, {"REALPluginMain"}),
     BinaryFormat::kPe,
     {"i386"},
     true,
     {"REALPluginMain"}},
    {"PeArm64WithoutExports", Pe(0xAA64, true, true, {}), BinaryFormat::kPe, {"ARM64"}, true, {}},
    {"PeProgramIsNoLibrary", Pe(0x8664, true, false, {}), BinaryFormat::kPe, {"AMD64"}, false, {}},
    {"PeOtherMachine", Pe(0x0200, true, true, {}), BinaryFormat::kPe, {"machine 0x200"}, true, {}},
    {"PeVersionFromProductVersionText",
     Pe(0x8664, true, true, {"REALPluginMain"},
        VersionInfo({2, 3, 4, 0}, {{"FileVersion", "2.3.4.0"}, {"ProductVersion", "2.3.4"}})),
     BinaryFormat::kPe,
     {"AMD64"},
     true,
     {"REALPluginMain"},
     "2.3.4"},
    {"PeVersionFromFileVersionText",
     Pe(0x8664, true, true, {}, VersionInfo({2, 3, 4, 0}, {{"FileVersion", "2.3.4 beta"}})),
     BinaryFormat::kPe,
     {"AMD64"},
     true,
     {},
     "2.3.4 beta"},
    {"PeVersionFromFixedInfoAlone",
     Pe(0x014C, false, true, {}, VersionInfo({5, 6, 7, 8}, {})),
     BinaryFormat::kPe,
     {"i386"},
     true,
     {},
     "5.6.7.8"},
    {"ElfX8664ExportsDefinedGlobalsOnly",
     Elf(true, false, 62, 3,
         {{"REALPluginMain", 1, 0, 7},
          {"malloc", 1, 0, 0},
          {"helper", 0, 0, 7},
          {"hidden", 1, 2, 7},
          {"weak", 2, 0, 7}}),
     BinaryFormat::kElf,
     {"x86-64"},
     true,
     {"REALPluginMain", "weak"}},
    {"ElfVersionTag",
     Elf(true, false, 62, 3, {{"REALPluginMain", 1, 0, 7}}) +
         std::string("QEL_VERSION=\0QEL_VERSION=2.3.4\0", 31),
     BinaryFormat::kElf,
     {"x86-64"},
     true,
     {"REALPluginMain"},
     "2.3.4"},
    {"Elf32BigEndianArm",
     Elf(false, true, 40, 3, {{"REALPluginMain", 1, 0, 5}}),
     BinaryFormat::kElf,
     {"ARM"},
     true,
     {"REALPluginMain"}},
    {"ElfAarch64Program", Elf(true, false, 183, 2, {}), BinaryFormat::kElf, {"AArch64"}, false, {}},
    {"ElfPositionIndependentProgram",
     Elf(true, false, 183, 3, {{"main", 1, 0, 7}}, true),
     BinaryFormat::kElf,
     {"AArch64"},
     false,
     {"main"}},
    {"Elf32PositionIndependentProgram",
     Elf(false, false, 3, 3, {}, true),
     BinaryFormat::kElf,
     {"i386"},
     false,
     {}},
    {"ElfI386",
     Elf(false, false, 3, 3, {{"REALPluginMain", 1, 0, 5}}),
     BinaryFormat::kElf,
     {"i386"},
     true,
     {"REALPluginMain"}},
    {"MachOArm64Dylib",
     MachO(kArm64, 6, kMacSymbols),
     BinaryFormat::kMachO,
     {"arm64"},
     true,
     {"_REALPluginMain"}},
    {"MachOX8664Bundle",
     MachO(kX86_64, 8, kMacSymbols),
     BinaryFormat::kMachO,
     {"x86_64"},
     true,
     {"_REALPluginMain"}},
    {"MachOProgramIsNoLibrary", MachO(kX86_64, 2, {}), BinaryFormat::kMachO, {"x86_64"}, false, {}},
    {"FatHoldsBoth",
     Fat({{kX86_64, MachO(kX86_64, 6, kMacSymbols)}, {kArm64, MachO(kArm64, 6, kMacSymbols)}}),
     BinaryFormat::kFatMachO,
     {"x86_64", "arm64"},
     true,
     {"_REALPluginMain"}},
    {"JavaClassIsNoFatFile",
     std::string("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8),
     BinaryFormat::kUnknown,
     {},
     false,
     {}},
    {"Text", "not a library", BinaryFormat::kUnknown, {}, false, {}},
};

void PrintTo(const BinaryCase& c, std::ostream* out) { *out << c.name; }

class BinaryFormatTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryFormatTest, ReadsFormatMachineAndExports) {
  const BinaryCase& c = GetParam();
  const BinaryInfo info = ReadBinary(c.bytes);
  EXPECT_EQ(info.format, c.format);
  // Collected across the parts and compared once at the end, which also checks their number and
  // order; an unknown format must yield no parts.
  std::vector<std::string> machines;
  for (const BinaryPart& part : info.parts) {
    machines.push_back(MachineName(info.format, part));
    EXPECT_EQ(part.is_library, c.is_library);
    EXPECT_TRUE(part.exports_read || !part.is_library) << part.error;
    EXPECT_EQ(part.version, c.version);
    // A program's exports are not compared here, so the "main" listed for one row serves the
    // truncation test alone.
    if (part.is_library) {
      EXPECT_EQ(part.exports, c.exports);
    }
  }
  EXPECT_EQ(machines, c.machines);
}

// Every shortened copy is read without touching a byte beyond its end (the sanitizers and
// valgrind watch), and whatever it yields names only exports the whole file has.
TEST_P(BinaryFormatTest, ReadsEveryTruncationInBounds) {
  const BinaryCase& c = GetParam();
  for (size_t size = 0; size < c.bytes.size(); ++size) {
    // A copy of exactly this size, not a view of the whole, so that the bytes cut off are not
    // there to be read.
    const std::string cut = c.bytes.substr(0, size);
    for (const BinaryPart& part : ReadBinary(cut).parts) {
      for (const std::string& name : part.exports) {
        EXPECT_NE(std::find(c.exports.begin(), c.exports.end(), name), c.exports.end())
            << name << " at size " << size;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BinaryFormatTest, ::testing::ValuesIn(kBinaryCases),
                         qel::testing::CaseName());

// The plug-in as this build links it: the format and processor of the program that loads it,
// exporting the entry alone and declaring a version.
TEST(BinaryFormatBuiltPluginTest, ExportsTheEntryAlone) {
  const std::optional<std::string> bytes = qel::testing::FileBytes(PluginBesideProgram());
  const std::optional<std::string> program = qel::testing::FileBytes(ProgramPath());
  ASSERT_TRUE(bytes.has_value());
  ASSERT_TRUE(program.has_value());
  const BinaryInfo info = ReadBinary(*bytes);
  const BinaryInfo program_info = ReadBinary(*program);
  ASSERT_EQ(info.parts.size(), 1u);
  ASSERT_EQ(program_info.parts.size(), 1u);
  EXPECT_TRUE(info.format == BinaryFormat::kPe || info.format == BinaryFormat::kElf);
  EXPECT_EQ(info.format, program_info.format);
  // Needed before the comparison below: two processors that are both unrecognized would compare
  // equal.
  EXPECT_NE(info.parts[0].machine, Machine::kOther);
  EXPECT_EQ(info.parts[0].machine, program_info.parts[0].machine);
  EXPECT_TRUE(info.parts[0].is_library);
  EXPECT_FALSE(program_info.parts[0].is_library);
  // Compares the whole list, so one more symbol leaking out of the library fails the test as
  // surely as a missing entry.
  EXPECT_EQ(info.parts[0].exports, std::vector<std::string>{"REALPluginMain"});
  EXPECT_FALSE(info.parts[0].version.empty());
}

}  // namespace
}  // namespace qel::sim
