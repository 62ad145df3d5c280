/*
 * Writes the registrations a SimHost holds as a plain text listing, in the order the host keeps
 * them. DescribeRegistrations visits each one and passes its record to a Describe overload; class
 * and module records then go through the property and method overloads for their members, and the
 * text gathers in one stream. Optional facts are printed when they are present or out of the
 * ordinary, so a phrase that is absent from a line means the plain case.
 */
#include <cstdio>
#include <sstream>
#include <string>
#include <variant>

#include "sim_host.h"

namespace qel::sim {
namespace {

const char* AccessorName(Accessor accessor) {
  switch (accessor) {
    case Accessor::kNone:
      return "none";
    case Accessor::kStandard:
      return "standard";
    case Accessor::kFunction:
      return "function";
  }
  // Reached when the value matches no enumerator above, such as a number cast to the type.
  return "?";
}

std::string Hex(uint64_t value) {
  // "0x", 16 digits and the terminator need 19 bytes at the most.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// Offsets as runs of neighbouring words: "+32, +96 to +184 and +196 to +212".
std::string Offsets(const std::vector<uint32_t>& offsets) {
  std::vector<std::string> runs;
  // A step of 8 or less continues a run: {32, 96, 104, 112} gives "+32" and "+96 to +112". The
  // offsets must ascend, because the subtraction is unsigned and a step down would wrap to a large
  // number and start a new run.
  for (size_t first = 0, last = 0; first < offsets.size(); first = ++last) {
    while (last + 1 < offsets.size() && offsets[last + 1] - offsets[last] <= 8) ++last;
    runs.push_back("+" + std::to_string(offsets[first]));
    if (last != first) runs.back() += " to +" + std::to_string(offsets[last]);
  }
  std::string text;
  for (size_t i = 0; i < runs.size(); ++i) {
    // Two runs are joined by " and " alone; a single run meets the first test and gets no
    // separator.
    text += (i == 0 ? "" : i + 1 == runs.size() ? " and " : ", ") + runs[i];
  }
  return text;
}

void DescribeHostWords(std::ostream& out, const std::vector<uint32_t>& set) {
  if (!set.empty()) out << ", HOST WORDS NOT ZERO at " << Offsets(set);
}

void Describe(std::ostream& out, const PropertyRecord& p, const char* kind) {
  out << "  " << kind << " " << p.name << " as " << p.type << ", flags " << Hex(p.flags)
      << ", getter " << AccessorName(p.getter) << ", setter " << AccessorName(p.setter)
      << ", parameter " << p.parameter;
  for (const auto& [name, value] : p.attributes) {
    // An absent value prints as null, an empty one as a pair of quotes, so the two can be told
    // apart.
    out << ", attribute " << name << "=" << (value ? "\"" + *value + "\"" : "null");
  }
  if (p.has_group) out << ", with a group";
  if (!p.host_words_zero) out << ", HOST WORDS NOT ZERO";
  out << "\n";
}

// A member is indented by two spaces; a global method passes an empty indent and stands at the
// left edge.
void Describe(std::ostream& out, const MethodRecord& m, const char* indent, const char* kind) {
  out << indent << kind << " " << m.declaration << ", flags " << Hex(m.flags);
  if (!m.has_function) out << ", no function";
  if (m.has_setter) out << ", with setter";
  // One non-zero word prints both, so the position shows which of the two was set.
  if (m.attributes[0] != 0 || m.attributes[1] != 0) {
    out << ", attributes " << Hex(m.attributes[0]) << " " << Hex(m.attributes[1]);
  }
  out << "\n";
}

void Describe(std::ostream& out, const ClassRecord& c, const char* kind) {
  out << kind << " " << c.name << "\n";
  out << "  version " << c.version << ", data size " << c.data_size << ", flags " << Hex(c.flags);
  if (c.super_name) out << ", super " << *c.super_name;
  out << ", constructor " << (c.has_constructor ? "yes" : "no") << ", destructor "
      << (c.has_destructor ? "yes" : "no");
  DescribeHostWords(out, c.host_words_set);
  out << "\n";
  for (const auto& p : c.properties) Describe(out, p, "property");
  for (const auto& p : c.shared_properties) Describe(out, p, "shared property");
  for (const auto& m : c.methods) Describe(out, m, "  ", "method");
  for (const auto& m : c.shared_methods) Describe(out, m, "  ", "shared method");
  for (const auto& e : c.events) {
    out << "  event " << e.declaration << (e.host_words_zero ? "" : ", HOST WORDS NOT ZERO")
        << "\n";
  }
}

void Describe(std::ostream& out, const ModuleRecord& m) {
  out << "module " << m.name << "\n";
  out << "  version " << m.version << ", flags " << Hex(m.flags);
  if (m.enumeration_count != 0) out << ", enumerations " << m.enumeration_count;
  DescribeHostWords(out, m.host_words_set);
  out << "\n";
  for (const auto& method : m.methods) Describe(out, method, "  ", "method");
  for (const auto& p : m.properties) Describe(out, p, "property");
}

}  // namespace

std::string DescribeRegistrations(const SimHost& host) {
  std::ostringstream out;
  for (const Registration& r : host.registrations()) {
    // The lambdas must cover each alternative of Registration, or the visit does not compile.
    std::visit(
        Overloaded{
            [&](const ClassRegistration& c) { Describe(out, c.cls, "class"); },
            [&](const ClassExtensionRegistration& e) { Describe(out, e.cls, "class extension"); },
            [&](const MethodRegistration& m) { Describe(out, m.method, "", "global method"); },
            [&](const ModuleRegistration& m) { Describe(out, m.module); },
        },
        r);
  }
  return out.str();
}

}  // namespace qel::sim
