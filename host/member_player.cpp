/*
 * Calls a plug-in's function through bare machine words and turns the word that comes back into a
 * typed answer. PlayMember makes the call with CallWords, then lets ResultType pick from the
 * declaration how to read the word. The Describe overloads turn answers and property values into
 * text.
 */
#include "member_player.h"

#include "text_helpers.h"

namespace qel::sim {

// Every argument and the answer travel in one word each (a register, or a stack slot on 32-bit
// x86), whatever their declared types.
HostWord CallWords(void* function, const std::vector<HostWord>& w) {
  using F0 = HostWord (*)();
  using F1 = HostWord (*)(HostWord);
  using F2 = HostWord (*)(HostWord, HostWord);
  using F3 = HostWord (*)(HostWord, HostWord, HostWord);
  switch (w.size()) {
    case 0:
      return reinterpret_cast<F0>(function)();
    case 1:
      return reinterpret_cast<F1>(function)(w[0]);
    case 2:
      return reinterpret_cast<F2>(function)(w[0], w[1]);
    default:
      return reinterpret_cast<F3>(function)(w[0], w[1], w[2]);
  }
}

std::string ResultType(const std::string& declaration) {
  // An " as " before the last parenthesis belongs to a parameter. "Sub F(a As Integer)" has it at
  // 7 and the parenthesis at 18, so the result is empty; "Function F(a As Integer) As String" has
  // them at 24 and 23 and gives "string".
  const size_t last_close = declaration.rfind(')');
  const size_t as = Lower(declaration).rfind(" as ");
  if (as == std::string::npos || (last_close != std::string::npos && as < last_close)) return "";
  return Lower(declaration.substr(as + 4));
}

MemberAnswer PlayMember(SimHost& host, void* function, const std::string& declaration,
                        const std::vector<HostWord>& words) {
  // The host's list keeps growing across calls, so its length beforehand marks where this call's
  // exceptions begin.
  const size_t raised_before = host.raised().size();
  const HostWord word = CallWords(function, words);
  MemberAnswer answer;
  const std::string type = ResultType(declaration);
  if (type == "integer") {
    answer.result = int64_t{static_cast<HostInteger>(word)};
  } else if (type == "string") {
    auto s = reinterpret_cast<HostString>(word);
    StringAnswer string;
    if (s != nullptr) {
      // The bytes are copied out before the release, which may end the string's life.
      string.bytes = host.BytesOf(s);
      host.ReleaseString(s);
    }
    answer.result = string;
  } else if (!type.empty()) {
    auto o = reinterpret_cast<HostObject>(word);
    // After this only the pointer's value is tested; the object itself is not touched again.
    if (o != nullptr) host.Release(o);
    answer.result = ObjectAnswer{o == nullptr};
  }
  answer.raised.assign(host.raised().begin() + static_cast<std::ptrdiff_t>(raised_before),
                       host.raised().end());
  return answer;
}

std::string Describe(const MemberResult& result) {
  if (auto n = std::get_if<int64_t>(&result)) return std::to_string(*n);
  if (auto s = std::get_if<StringAnswer>(&result))
    return s->bytes ? "\"" + *s->bytes + "\"" : "nil";
  if (auto o = std::get_if<ObjectAnswer>(&result)) return o->nil ? "nil" : "an object";
  return "done";
}

std::string Describe(const PropertyValue& value) {
  if (auto b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (auto n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  // Negative zero equals zero too, so it reads "0" and not "-0.000000".
  if (auto d = std::get_if<double>(&value)) return *d == 0 ? "0" : std::to_string(*d);
  if (auto s = std::get_if<HostString>(&value)) return *s == nullptr ? "nil" : "a string";
  return std::get<HostObject>(value) == nullptr ? "nil" : "an object";
}

}  // namespace qel::sim
