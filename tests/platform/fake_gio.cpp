// A stand-in for GIO, loaded in its place, with fixed answers by a file's name: for what the
// real one never answers, such as a type name longer than the shell's record, and to count
// that every object and text it hands out comes back once, by the call that takes it.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Object {
  std::string text;  // a file's path, or an info's content type ("" for none)
};

enum class Kind { kObject, kText };
// What is handed out and not yet back, and each give-back of something not handed out or by
// the wrong call.
std::map<void*, Kind> live;
int bad_releases = 0;

void* HandOut(void* p, Kind kind) {
  live[p] = kind;
  return p;
}

bool TakeBack(void* p, Kind kind) {
  auto found = live.find(p);
  if (found == live.end() || found->second != kind) {
    ++bad_releases;
    return false;
  }
  live.erase(found);
  return true;
}

struct Row {
  const char* name;         // the file's, after its last slash
  const char* type;         // "" for an info without one
  std::string description;  // "" for none
};
const Row kRows[] = {
    {"notes.txt", "text/plain", "plain text document"},
    // 78 units, then a pair that would end one past the room.
    {"pair-at-the-cut", "application/x-pair", std::string(78, 'a') + "\xF0\x9F\x98\x80"},
    {"pair-before-the-cut", "application/x-pair-fits", std::string(77, 'a') + "\xF0\x9F\x98\x80"},
    {"long", "application/x-long", std::string(100, 'b')},
    {"no-type", "", ""},
    {"no-description", "application/x-none", ""},
};

const Row* RowNamed(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  for (const Row& row : kRows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace

extern "C" {

int FakeGioLive() { return static_cast<int>(live.size()); }
int FakeGioBadReleases() { return bad_releases; }

void* g_file_new_for_path(const char* path) { return HandOut(new Object{path}, Kind::kObject); }

void* g_file_query_info(void* file, const char* attributes, unsigned int, void*, void**) {
  if (live.count(file) == 0 || std::strcmp(attributes, "standard::content-type") != 0) {
    return nullptr;
  }
  const Row* row = RowNamed(static_cast<Object*>(file)->text);
  return row == nullptr ? nullptr : HandOut(new Object{row->type}, Kind::kObject);
}

const char* g_file_info_get_content_type(void* info) {
  const std::string& type = static_cast<Object*>(info)->text;
  return type.empty() ? nullptr : type.c_str();
}

char* g_content_type_get_description(const char* type) {
  for (const Row& row : kRows) {
    if (std::strcmp(type, row.type) == 0 && !row.description.empty()) {
      return static_cast<char*>(HandOut(strdup(row.description.c_str()), Kind::kText));
    }
  }
  return nullptr;
}

// The fixed names are ASCII; anything else has no UTF-8 form here.
char* g_utf16_to_utf8(const uint16_t* text, long, long*, long*, void**) {
  std::string utf8;
  for (; *text != 0; ++text) {
    if (*text >= 0x80) return nullptr;
    utf8 += static_cast<char>(*text);
  }
  return static_cast<char*>(HandOut(strdup(utf8.c_str()), Kind::kText));
}

// The descriptions hold ASCII and four-byte sequences alone.
uint16_t* g_utf8_to_utf16(const char* text, long, long*, long* items_written, void**) {
  std::u16string units;
  for (const auto* byte = reinterpret_cast<const unsigned char*>(text); *byte != 0;) {
    if (*byte < 0x80) {
      units += static_cast<char16_t>(*byte++);
      continue;
    }
    const uint32_t value = ((byte[0] & 0x07u) << 18) | ((byte[1] & 0x3Fu) << 12) |
                           ((byte[2] & 0x3Fu) << 6) | (byte[3] & 0x3Fu);
    units += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    byte += 4;
  }
  auto* copy = static_cast<uint16_t*>(std::calloc(units.size() + 1, sizeof(uint16_t)));
  std::memcpy(copy, units.data(), units.size() * sizeof(uint16_t));
  if (items_written != nullptr) *items_written = static_cast<long>(units.size());
  return static_cast<uint16_t*>(HandOut(copy, Kind::kText));
}

void g_object_unref(void* object) {
  if (TakeBack(object, Kind::kObject)) delete static_cast<Object*>(object);
}

void g_free(void* memory) {
  if (memory != nullptr && TakeBack(memory, Kind::kText)) std::free(memory);
}

}  // extern "C"
