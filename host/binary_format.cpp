/*
 * Recognises a PE, ELF, Mach-O or fat Mach-O image from its leading bytes and extracts the target
 * machine, whether it is a library, the exported names and, for PE and ELF, a version text.
 * ReadBinary picks a reader by magic number; the readers take numbers through Fields, which holds
 * the file's byte order, and fill one BinaryPart per machine image. Positions stay 64-bit offsets
 * into the caller's bytes, which must outlive the parse, while the names and texts returned are
 * copies. A format that is not recognised yields no parts, whereas damage found after recognition
 * is reported in the part's error. The last functions turn the result into words for messages.
 */
#include "binary_format.h"

#include <cstdio>
#include <optional>

namespace qel::sim {
namespace {

// Reads fixed-width fields of either byte order; whatever lies outside the bytes reads as
// nothing, so a truncated or hostile header never reads past the file.
class Fields {
 public:
  // Keeps a view, not a copy: the bytes must stay alive as long as this object and the views taken
  // from it.
  Fields(std::string_view bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  // The size is compared with what remains after `offset`, because offset + size could wrap around
  // for a huge value from a header. With 12 bytes, offset 10 and size 4 fail since 4 > 2; offset
  // 12 with size 0 passes.
  bool Has(uint64_t offset, uint64_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }

  // Gathers `size` bytes, at most 8, into one number. The bytes 12 34 give 0x3412 in little-endian
  // order and 0x1234 in big-endian order.
  std::optional<uint64_t> Unsigned(uint64_t offset, int size) const {
    if (!Has(offset, static_cast<uint64_t>(size))) return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      // The cast comes before widening, as a plain char of 0x80 or more may be negative and would
      // fill the upper bits with ones.
      const auto byte = static_cast<uint8_t>(bytes_[offset + static_cast<uint64_t>(i)]);
      const int shift = 8 * (big_endian_ ? size - 1 - i : i);
      value |= static_cast<uint64_t>(byte) << shift;
    }
    return value;
  }
  // These read a field outside the bytes as 0, the same as a stored 0. Where the difference
  // matters, the caller has to ask Has as well.
  uint64_t U8(uint64_t offset) const { return Unsigned(offset, 1).value_or(0); }
  uint64_t U16(uint64_t offset) const { return Unsigned(offset, 2).value_or(0); }
  uint64_t U32(uint64_t offset) const { return Unsigned(offset, 4).value_or(0); }
  uint64_t U64(uint64_t offset) const { return Unsigned(offset, 8).value_or(0); }
  // A word of the file's natural width.
  uint64_t Word(uint64_t offset, bool wide) const { return wide ? U64(offset) : U32(offset); }

  // A zero-terminated name starting at `offset`, which must end before `limit`.
  std::optional<std::string> Name(uint64_t offset, uint64_t limit) const {
    // The limit often comes from sizes in the file, so it is cut to the real length before it
    // bounds the indexing below.
    if (limit > bytes_.size()) limit = bytes_.size();
    for (uint64_t end = offset; end < limit; ++end) {
      if (bytes_[end] == '\0') return std::string(bytes_.substr(offset, end - offset));
    }
    // No zero before the limit, or an offset already at or past it. An immediate zero is
    // different: it gives an empty name.
    return std::nullopt;
  }

  // Lets a reader cut out a nested file, as ReadFatMachO does with its slices, or use the file's
  // end as a limit.
  std::string_view bytes() const { return bytes_; }

 private:
  std::string_view bytes_;
  bool big_endian_;
};

// More names than any library exports: a count above it is a damaged header.
constexpr uint64_t kMostNames = 1u << 20;

// One row of a per-format table that maps a header's machine number to the common Machine value.
struct MachineCode {
  uint64_t code;  // as the format's header numbers the machine
  Machine machine;
};
const MachineCode kPeMachines[] = {{0x014C, Machine::kX86},
                                   {0x8664, Machine::kX86_64},
                                   {0x01C4, Machine::kArm},
                                   {0xAA64, Machine::kArm64}};
const MachineCode kElfMachines[] = {
    {3, Machine::kX86}, {62, Machine::kX86_64}, {40, Machine::kArm}, {183, Machine::kArm64}};
// Mach-O CPU types: the 64-bit ones carry 0x01000000.
const MachineCode kMachOMachines[] = {{7, Machine::kX86},
                                      {0x01000007, Machine::kX86_64},
                                      {12, Machine::kArm},
                                      {0x0100000C, Machine::kArm64}};

// Taking the array by reference lets the compiler deduce its length. A code without a row becomes
// kOther; callers keep the raw number in machine_code so that MachineName can still show it.
template <size_t N>
Machine MachineOf(const MachineCode (&table)[N], uint64_t code) {
  for (const MachineCode& entry : table) {
    if (entry.code == code) return entry.machine;
  }
  return Machine::kOther;
}

// --- PE ---

constexpr uint16_t kPeDllFlag = 0x2000;

// Where a section lies once loaded and where its bytes start in the file, which is what turns an
// RVA into a file offset.
struct PeSection {
  uint64_t address = 0;
  uint64_t size = 0;
  uint64_t file_offset = 0;
};

// PE headers point by RVA, the address relative to the loaded image. With a section at address
// 0x2000 and file offset 0x600, RVA 0x2010 gives 0x610. The first section that covers the RVA
// wins, and the result is not compared with the file's length, so readers still need Fields'
// bounds checks.
std::optional<uint64_t> PeFileOffset(const std::vector<PeSection>& sections, uint64_t rva) {
  for (const PeSection& s : sections) {
    if (rva >= s.address && rva - s.address < s.size) return rva - s.address + s.file_offset;
  }
  return std::nullopt;
}

// The offset held by a resource directory's entry for `id`, or by its first entry when `id` is
// null; it counts from the start of the resources, its high bit marking a directory.
std::optional<uint64_t> PeResourceEntry(const Fields& f, uint64_t directory,
                                        std::optional<uint64_t> id) {
  // A directory has a 16-byte header with two counts, then 8-byte entries, the named ones before
  // those with a number. A search by id therefore starts after the named entries, while a null id
  // starts at entry 0. Has ends the walk when the counts promise more entries than the file holds.
  const uint64_t named = f.U16(directory + 12);
  const uint64_t count = named + f.U16(directory + 14);
  for (uint64_t i = id ? named : 0; i < count && f.Has(directory + 16 + 8 * i, 8); ++i) {
    const uint64_t entry = directory + 16 + 8 * i;
    if (!id || f.U32(entry) == *id) return f.U32(entry + 4);
  }
  return std::nullopt;
}

constexpr uint64_t kPeResourceVersion = 16;  // RT_VERSION
constexpr uint64_t kPeSubdirectory = 0x80000000;
constexpr uint64_t kFixedFileInfoSignature = 0xFEEF04BD;

// One block of a version resource: length, value length, type, UTF-16 key, then the value and
// the child blocks, each starting on a 4-byte boundary of the resource.
struct VersionBlock {
  std::u16string key;
  // A file offset, like `children` and `end`; it is pulled back to `end` when the block stops
  // before its value.
  uint64_t value = 0;
  uint64_t value_size = 0;  // in bytes
  // May lie at or past `end`, which means there are no children.
  uint64_t children = 0;
  uint64_t end = 0;
};

// Walks the nested blocks of one version resource. It refers to the Fields it is given, which must
// outlive it, and `start` is the origin from which alignment is counted.
class VersionResource {
 public:
  VersionResource(const Fields& f, uint64_t start) : f_(f), start_(start) {}

  // Reads the block at `at`, which must end by `limit`, the end of its parent or of the resource,
  // so a child cannot reach beyond what contains it.
  std::optional<VersionBlock> Block(uint64_t at, uint64_t limit) const {
    const uint64_t length = f_.U16(at);
    // Six bytes hold the three 16-bit header fields. Refusing less also ensures that Children
    // moves forward with each block. `at > limit` is tested first so that limit - at cannot wrap.
    if (length < 6 || at > limit || length > limit - at || !f_.Has(at, length)) return std::nullopt;
    VersionBlock block;
    block.end = at + length;
    uint64_t key = at + 6;
    // Stops at the zero unit that ends the key, or at the block's end if that is missing.
    for (; key + 2 <= block.end && f_.U16(key) != 0; key += 2) {
      block.key += static_cast<char16_t>(f_.U16(key));
    }
    // Type 1 marks text, whose value length counts UTF-16 units instead of bytes, hence the
    // doubling below.
    const bool text = f_.U16(at + 4) == 1;
    // Skips the key's zero unit and the padding. For the root, the 15 units of VS_VERSION_INFO
    // take bytes 6 to 35 and the zero 36 and 37, so the value starts at 40 rather than 38.
    block.value = Aligned(key + 2);
    block.value_size = f_.U16(at + 2) * (text ? 2 : 1);
    // Computed from the stated sizes before they are clamped, so a value that overruns the block
    // puts the children past its end and Children finds none.
    block.children = Aligned(block.value + block.value_size);
    if (block.value > block.end) block.value = block.end;
    if (block.value_size > block.end - block.value) block.value_size = block.end - block.value;
    return block;
  }

  // Calls `visit` with each child of `parent`.
  template <typename Visit>
  void Children(const VersionBlock& parent, Visit visit) const {
    // Siblings follow each other at aligned offsets. A malformed one ends the walk, since its
    // length is what would lead to the next; those already visited stay counted.
    for (uint64_t at = parent.children; at < parent.end;) {
      const std::optional<VersionBlock> child = Block(at, parent.end);
      if (!child) return;
      visit(*child);
      at = Aligned(child->end);
    }
  }

  // A text value up to its terminating zero; units beyond ASCII read as '?'.
  std::string Text(const VersionBlock& block) const {
    std::string text;
    for (uint64_t at = block.value; at + 2 <= block.value + block.value_size; at += 2) {
      const uint64_t unit = f_.U16(at);
      if (unit == 0) break;
      text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return text;
  }

 private:
  // Rounds up to a multiple of 4 counted from the resource's start, not from the file's: start +
  // 38 becomes start + 40, and start + 40 stays.
  uint64_t Aligned(uint64_t at) const { return start_ + ((at - start_ + 3) & ~uint64_t{3}); }

  const Fields& f_;
  uint64_t start_;
};

// Follows the resource tree to the version resource, then prefers its ProductVersion text, next
// its FileVersion text, and last the numbers in the fixed part. An empty result means that none
// was found.
std::string PeVersion(const Fields& f, const std::vector<PeSection>& sections,
                      uint64_t resources_rva) {
  const std::optional<uint64_t> resources = PeFileOffset(sections, resources_rva);
  // RVA 0 in the data directory means the image has no resources.
  if (resources_rva == 0 || !resources) return "";
  // Type, then name, then language: the first version resource in whatever language.
  std::optional<uint64_t> entry = PeResourceEntry(f, *resources, kPeResourceVersion);
  // The entry for the type leads to names and a name to languages, so at most two steps down
  // remain. Each step takes the first entry, and an entry without the high bit is already a leaf.
  for (int level = 0; level < 2 && entry && (*entry & kPeSubdirectory) != 0; ++level) {
    entry = PeResourceEntry(f, *resources + (*entry & ~kPeSubdirectory), std::nullopt);
  }
  if (!entry || (*entry & kPeSubdirectory) != 0) return "";
  // The leaf is a data entry: the RVA of the resource, then its size. Unlike the offsets within
  // the tree, this address has to go through the section table.
  const uint64_t data = *resources + *entry;
  const std::optional<uint64_t> start = PeFileOffset(sections, f.U32(data));
  if (!f.Has(data, 8) || !start) return "";
  const VersionResource resource(f, *start);
  const std::optional<VersionBlock> root = resource.Block(*start, *start + f.U32(data + 4));
  if (!root || root->key != u"VS_VERSION_INFO") return "";
  std::string product;
  std::string file;
  // StringFileInfo holds string tables, and these hold the key and value pairs. With several
  // tables, the first text that is not empty wins for each key.
  resource.Children(*root, [&](const VersionBlock& child) {
    if (child.key != u"StringFileInfo") return;
    resource.Children(child, [&](const VersionBlock& table) {
      resource.Children(table, [&](const VersionBlock& text) {
        if (text.key == u"ProductVersion" && product.empty()) product = resource.Text(text);
        if (text.key == u"FileVersion" && file.empty()) file = resource.Text(text);
      });
    });
  });
  if (!product.empty()) return product;
  if (!file.empty()) return file;
  // The product version sits in the two 32-bit words at 16 and 20, so the value must reach byte
  // 24.
  if (root->value_size < 24 || f.U32(root->value) != kFixedFileInfoSignature) return "";
  const uint64_t high = f.U32(root->value + 16);
  const uint64_t low = f.U32(root->value + 20);
  return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
         std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
}

// Goes from the DOS stub to the COFF header, the optional header and the section table. The
// sections must be collected before the version and the exports, since both are found by RVA.
BinaryInfo ReadPe(const Fields& f) {
  BinaryInfo info;
  // The DOS header stores the offset of the PE signature at 0x3C. An MZ file without that
  // signature is left as an unknown format.
  const uint64_t pe = f.U32(0x3C);
  if (f.U32(pe) != 0x00004550) return info;  // "PE\0\0"
  info.format = BinaryFormat::kPe;
  BinaryPart& part = info.parts.emplace_back();
  const uint64_t coff = pe + 4;
  part.machine_code = static_cast<uint32_t>(f.U16(coff));
  part.machine = MachineOf(kPeMachines, part.machine_code);
  part.is_library = (f.U16(coff + 18) & kPeDllFlag) != 0;
  const uint64_t section_count = f.U16(coff + 2);
  const uint64_t optional = coff + 20;
  const uint64_t optional_size = f.U16(coff + 16);
  const uint64_t magic = f.U16(optional);
  // 0x10B is PE32 and 0x20B is PE32+, whose wider fields move the data directories 16 bytes
  // further on.
  if (magic != 0x10B && magic != 0x20B) {
    part.error = "no optional header";
    return info;
  }
  const bool plus = magic == 0x20B;
  const uint64_t directory_count = f.U32(optional + (plus ? 108 : 92));
  const uint64_t directories = optional + (plus ? 112 : 96);
  std::vector<PeSection> sections;
  for (uint64_t i = 0; i < section_count; ++i) {
    // The section headers follow the optional header, whose length is taken from the COFF header
    // because it varies.
    const uint64_t header = optional + optional_size + 40 * i;
    if (!f.Has(header, 40)) break;
    const uint64_t virtual_size = f.U32(header + 8);
    const uint64_t raw_size = f.U32(header + 16);
    // Either size can be the smaller one: raw data is padded for the file, and memory may extend
    // past it. The larger covers both cases.
    sections.push_back({f.U32(header + 12), virtual_size > raw_size ? virtual_size : raw_size,
                        f.U32(header + 20)});
  }
  // Directory entries are 8 bytes, RVA then size. Entry 0 is the exports and entry 2, at byte 16,
  // the resources.
  if (directory_count > 2) part.version = PeVersion(f, sections, f.U32(directories + 16));
  // Set before the early return, so that an image without exports counts as read with an empty
  // list. The failures below take it back.
  part.exports_read = true;
  if (directory_count == 0 || f.U32(directories) == 0) return info;  // exports nothing
  const auto table = PeFileOffset(sections, f.U32(directories));
  if (!table || !f.Has(*table, 40)) {
    part.exports_read = false;
    part.error = "the export directory lies outside the file";
    return info;
  }
  const uint64_t name_count = f.U32(*table + 24);
  const auto names = PeFileOffset(sections, f.U32(*table + 32));
  // A count of 0 needs no name table, so a missing one is an error just when names are promised.
  if (name_count > kMostNames || (name_count != 0 && (!names || !f.Has(*names, 4 * name_count)))) {
    part.exports_read = false;
    part.error = "the export names lie outside the file";
    return info;
  }
  // The table holds RVAs of names, so an export known by ordinal alone does not appear. An entry
  // whose name cannot be read is skipped without failing the rest.
  for (uint64_t i = 0; i < name_count; ++i) {
    const auto at = PeFileOffset(sections, f.U32(*names + 4 * i));
    auto name = at ? f.Name(*at, f.bytes().size()) : std::nullopt;
    if (name) part.exports.push_back(std::move(*name));
  }
  return info;
}

// --- ELF ---

constexpr uint64_t kElfSharedObject = 3;
// SHT_DYNSYM, the section type of the symbols the dynamic linker uses.
constexpr uint64_t kElfDynamicSymbols = 11;
// PT_INTERP, a program header type, unlike the section type above.
constexpr uint64_t kElfInterpreter = 3;

// A shared object that names a program interpreter is a position-independent program.
bool NamesInterpreter(const Fields& f, bool wide) {
  // Finds the program header table, whose offset, entry size and count stand at different places
  // in 32-bit and 64-bit files.
  const uint64_t table = f.Word(wide ? 0x20 : 0x1C, wide);
  const uint64_t entry_size = f.U16(wide ? 0x36 : 0x2A);
  const uint64_t count = f.U16(wide ? 0x38 : 0x2C);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t header = table + entry_size * i;
    if (f.Has(header, 4) && f.U32(header) == kElfInterpreter) return true;
  }
  return false;
}

// The text after the first kElfVersionTag that a printable text and a zero follow.
std::string ElfVersion(std::string_view bytes) {
  constexpr size_t kLongest = 64;
  const std::string_view tag = kElfVersionTag;
  // A tag without a proper text after it, such as the bare constant in a program that searches for
  // it, does not end the search; it resumes one byte later.
  for (size_t at = bytes.find(tag); at != std::string_view::npos; at = bytes.find(tag, at + 1)) {
    const size_t start = at + tag.size();
    size_t end = start;
    // Lets the scan reach one character past the longest text, so that the test below can tell the
    // two apart: 64 characters and a zero are accepted, while with 65 the scan stops at length 65
    // and the text is refused.
    while (end < bytes.size() && end - start <= kLongest && bytes[end] > ' ' && bytes[end] < 0x7F) {
      ++end;
    }
    if (end > start && end - start <= kLongest && end < bytes.size() && bytes[end] == '\0') {
      return std::string(bytes.substr(start, end - start));
    }
  }
  return "";
}

// Takes the raw bytes rather than Fields, because the byte order has to be read from the header
// first.
BinaryInfo ReadElf(std::string_view bytes) {
  BinaryInfo info;
  // Byte 4 gives the word size, 1 for 32-bit and 2 for 64-bit; byte 5 the order, 1 for
  // little-endian and 2 for big-endian. Other values leave the format unknown.
  const auto word_class = static_cast<uint8_t>(bytes.size() > 5 ? bytes[4] : 0);
  const auto order = static_cast<uint8_t>(bytes.size() > 5 ? bytes[5] : 0);
  if ((word_class != 1 && word_class != 2) || (order != 1 && order != 2)) return info;
  const bool wide = word_class == 2;
  const Fields f(bytes, order == 2);
  info.format = BinaryFormat::kElf;
  BinaryPart& part = info.parts.emplace_back();
  part.is_library = f.U16(16) == kElfSharedObject && !NamesInterpreter(f, wide);
  part.machine_code = static_cast<uint32_t>(f.U16(18));
  part.machine = MachineOf(kElfMachines, part.machine_code);
  part.version = ElfVersion(bytes);
  const uint64_t section_table = f.Word(wide ? 0x28 : 0x20, wide);
  const uint64_t entry_size = f.U16(wide ? 0x3A : 0x2E);
  const uint64_t section_count = f.U16(wide ? 0x3C : 0x30);
  auto section = [&](uint64_t index) { return section_table + entry_size * index; };
  auto offset_of = [&](uint64_t header) { return f.Word(header + (wide ? 24 : 16), wide); };
  auto size_of = [&](uint64_t header) { return f.Word(header + (wide ? 32 : 20), wide); };
  // The first dynamic symbol section settles the result; later ones are not looked at.
  for (uint64_t i = 0; i < section_count; ++i) {
    const uint64_t header = section(i);
    if (!f.Has(header, wide ? 64 : 40) || f.U32(header + 4) != kElfDynamicSymbols) continue;
    const uint64_t symbols = offset_of(header);
    const uint64_t symbols_size = size_of(header);
    // The section's link field is the index of the string table that holds its symbols' names.
    const uint64_t link = f.U32(header + (wide ? 40 : 24));
    const uint64_t strings = offset_of(section(link));
    const uint64_t strings_end = strings + size_of(section(link));
    const uint64_t symbol_size = wide ? 24 : 16;
    // The link is tested after its header was read, which is harmless as Fields bounds each read;
    // nothing taken from it is used until these tests pass.
    if (link >= section_count || !f.Has(symbols, symbols_size) ||
        !f.Has(strings, strings_end - strings) || symbols_size / symbol_size > kMostNames) {
      part.error = "the dynamic symbol table lies outside the file";
      return info;
    }
    // Requires room for a whole entry, so leftover bytes at the end of the table are not read as a
    // symbol.
    for (uint64_t at = symbols; at + symbol_size <= symbols + symbols_size; at += symbol_size) {
      const uint64_t info_byte = f.U8(at + (wide ? 4 : 12));
      const uint64_t visibility = f.U8(at + (wide ? 5 : 13)) & 3;
      const uint64_t section_index = f.U16(at + (wide ? 6 : 14));
      // The upper four bits are the binding and the lower four the type: 0x12 is a global
      // function.
      const uint64_t binding = info_byte >> 4;
      const bool global = binding == 1 || binding == 2 || binding == 10;  // global, weak, unique
      // Section index 0 marks a symbol that is imported, not defined here. Visibility 0 (default)
      // and 3 (protected) can be seen from outside; 1 (internal) and 2 (hidden) cannot.
      if (section_index == 0 || !global || (visibility != 0 && visibility != 3)) continue;
      if (auto name = f.Name(strings + f.U32(at), strings_end)) {
        part.exports.push_back(std::move(*name));
      }
    }
    part.exports_read = true;
    return info;
  }
  // Reached when no section header has the type, as in a statically linked program or a file
  // stripped of its section headers.
  part.error = "no dynamic symbol table";
  return info;
}

// --- Mach-O ---

constexpr uint64_t kMachODylib = 6;
// MH_BUNDLE, a plug-in loaded at run time, counted as a library just as a dylib is.
constexpr uint64_t kMachOBundle = 8;
// LC_SYMTAB, the load command that locates the symbols and their strings.
constexpr uint64_t kMachOSymbolTable = 0x2;

// A thin Mach-O, or false when `bytes` is not one.
bool ReadMachO(std::string_view bytes, BinaryPart* part) {
  // The magic is read as little-endian whatever the file's order, so the reversed forms reveal a
  // big-endian file. The last digit separates 32-bit (0xFEEDFACE) from 64-bit (0xFEEDFACF).
  const uint64_t magic = Fields(bytes, false).U32(0);
  bool big_endian = false;
  bool wide = false;
  if (magic == 0xFEEDFACE || magic == 0xFEEDFACF) {
    wide = magic == 0xFEEDFACF;
  } else if (magic == 0xCEFAEDFE || magic == 0xCFFAEDFE) {
    big_endian = true;
    wide = magic == 0xCFFAEDFE;
  } else {
    return false;
  }
  const Fields f(bytes, big_endian);
  part->machine_code = static_cast<uint32_t>(f.U32(4));
  part->machine = MachineOf(kMachOMachines, part->machine_code);
  const uint64_t file_type = f.U32(12);
  part->is_library = file_type == kMachODylib || file_type == kMachOBundle;
  const uint64_t command_count = f.U32(16);
  // Load commands start right after the header, which has one more 32-bit field in 64-bit files.
  uint64_t at = wide ? 32 : 28;
  for (uint64_t i = 0; i < command_count && f.Has(at, 8); ++i) {
    const uint64_t command = f.U32(at);
    const uint64_t size = f.U32(at + 4);
    if (command == kMachOSymbolTable) {
      const uint64_t symbols = f.U32(at + 8);
      const uint64_t symbol_count = f.U32(at + 12);
      const uint64_t strings = f.U32(at + 16);
      const uint64_t strings_end = strings + f.U32(at + 20);
      const uint64_t entry = wide ? 16 : 12;
      if (symbol_count > kMostNames || !f.Has(symbols, entry * symbol_count) ||
          !f.Has(strings, strings_end - strings)) {
        // Still returns true: the bytes are a Mach-O file, and the damage is told through the
        // error.
        part->error = "the symbol table lies outside the file";
        return true;
      }
      for (uint64_t s = 0; s < symbol_count; ++s) {
        // The type byte is at offset 4 in both entry widths. 0x0F passes, being external and
        // defined in a section; 0x01, an undefined external, is an import, and 0x1F is private.
        const uint64_t type = f.U8(symbols + entry * s + 4);
        // External, defined in a section, not private and not a debugging entry.
        if ((type & 0xE0) != 0 || (type & 0x10) != 0 || (type & 0x01) == 0 ||
            (type & 0x0E) != 0x0E) {
          continue;
        }
        if (auto name = f.Name(strings + f.U32(symbols + entry * s), strings_end)) {
          part->exports.push_back(std::move(*name));
        }
      }
      part->exports_read = true;
      return true;
    }
    // A command's size includes its own 8-byte head. A smaller one is damage, and 0 would read the
    // same command again for as long as the count lasts.
    if (size < 8) break;
    at += size;
  }
  part->error = "no symbol table";
  return true;
}

// Java class files share the fat magic; their version number stands where the slice count does.
constexpr uint64_t kMostFatSlices = 30;

// Expects big-endian Fields, the order of the fat header; ReadMachO determines each slice's own
// order. Each slice gets a part even when it is unusable, so the parts match the header's table.
BinaryInfo ReadFatMachO(const Fields& f) {
  BinaryInfo info;
  const bool wide = f.U32(0) == 0xCAFEBABF;
  const uint64_t slice_count = f.U32(4);
  // A class file of major version 52 shows 52 here and is turned away, leaving the format unknown.
  if (slice_count == 0 || slice_count > kMostFatSlices) return info;
  info.format = BinaryFormat::kFatMachO;
  const uint64_t entry = wide ? 32 : 20;
  for (uint64_t i = 0; i < slice_count; ++i) {
    const uint64_t at = 8 + entry * i;
    BinaryPart& part = info.parts.emplace_back();
    part.machine_code = static_cast<uint32_t>(f.U32(at));
    part.machine = MachineOf(kMachOMachines, part.machine_code);
    // Both layouts start with the CPU type and subtype; the wide one then has 64-bit offset and
    // size fields.
    const uint64_t offset = wide ? f.U64(at + 8) : f.U32(at + 8);
    const uint64_t size = wide ? f.U64(at + 16) : f.U32(at + 12);
    // Must come before the substr below, which throws when its offset is past the end.
    if (!f.Has(at, entry) || !f.Has(offset, size)) {
      part.error = "the slice lies outside the file";
      continue;
    }
    BinaryPart slice;
    if (!ReadMachO(f.bytes().substr(offset, size), &slice)) {
      part.error = "the slice is not a Mach-O file";
      continue;
    }
    if (slice.machine_code != part.machine_code) {
      // The exports are kept despite the mismatch, and this message replaces one that ReadMachO
      // may have left.
      slice.error = "the slice's header names another machine than the fat header";
    }
    // From here the part carries the machine named by the slice itself, not the one from the fat
    // header.
    part = std::move(slice);
  }
  return info;
}

}  // namespace

// Empty or very short input matches no magic and comes back as an unknown format without parts.
BinaryInfo ReadBinary(std::string_view bytes) {
  const Fields big(bytes, true);
  if (bytes.substr(0, 2) == "MZ") return ReadPe(Fields(bytes, false));
  // The literal is split because a hex escape takes as many hex digits as follow, and the E of ELF
  // would be read as one.
  if (bytes.substr(0, 4) ==
      "\x7F"
      "ELF") {
    return ReadElf(bytes);
  }
  if (big.U32(0) == 0xCAFEBABE || big.U32(0) == 0xCAFEBABF) return ReadFatMachO(big);
  BinaryInfo info;
  BinaryPart part;
  if (ReadMachO(bytes, &part)) {
    info.format = BinaryFormat::kMachO;
    info.parts.push_back(std::move(part));
  }
  return info;
}

const char* FormatName(BinaryFormat format) {
  switch (format) {
    case BinaryFormat::kPe:
      return "PE";
    case BinaryFormat::kElf:
      return "ELF";
    case BinaryFormat::kMachO:
      return "Mach-O";
    case BinaryFormat::kFatMachO:
      return "fat Mach-O";
    case BinaryFormat::kUnknown:
      break;
  }
  // Placed after the switch without a default case, so compilers can warn when a new format has no
  // name here.
  return "an unknown format";
}

std::string MachineName(BinaryFormat format, const BinaryPart& part) {
  // Indexed by Machine: the PE, ELF and Mach-O names.
  static const char* const kNames[][3] = {
      {nullptr, nullptr, nullptr}, {"i386", "i386", "i386"},      {"AMD64", "x86-64", "x86_64"},
      {"ARM", "ARM", "arm"},       {"ARM64", "AArch64", "arm64"},
  };
  // Whatever is neither PE nor ELF takes the Mach-O column, which serves thin and fat files alike.
  const int column = format == BinaryFormat::kPe ? 0 : format == BinaryFormat::kElf ? 1 : 2;
  // The rows must stay in the order of Machine's values. A null name falls through to the raw code
  // in hex.
  const char* name = kNames[static_cast<int>(part.machine)][column];
  if (name != nullptr) return name;
  char text[32];
  std::snprintf(text, sizeof text, "machine 0x%X", static_cast<unsigned int>(part.machine_code));
  return text;
}

// Gives, for example, "fat Mach-O for x86_64 and arm64"; without parts, the format's name stands
// alone.
std::string FormAndMachines(const BinaryInfo& info) {
  std::string text = FormatName(info.format);
  for (size_t i = 0; i < info.parts.size(); ++i) {
    text += (i == 0 ? " for " : " and ") + MachineName(info.format, info.parts[i]);
  }
  return text;
}

}  // namespace qel::sim
