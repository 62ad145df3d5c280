#ifndef QEL_HOST_MEMBER_PLAYER_H_
#define QEL_HOST_MEMBER_PLAYER_H_

// Plays a registered member as a user's program calls it: with argument words, its answer read by
// the result type its declaration names, and what it raised.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim_host.h"

namespace qel::sim {

struct NoAnswer {};  // the declaration names no result type
struct StringAnswer {
  std::optional<std::string> bytes;  // nullopt: nil
};
struct ObjectAnswer {
  bool nil = true;
};
// Anything the declaration names but Integer and String is read as an object.
using MemberResult = std::variant<NoAnswer, int64_t, StringAnswer, ObjectAnswer>;

struct MemberAnswer {
  MemberResult result;
  std::vector<RaisedException> raised;  // by the call, in order
};

// A pointer as the argument word that carries it.
inline HostWord Word(const void* pointer) { return reinterpret_cast<HostWord>(pointer); }

// The result type `declaration` names after its parameters, in lower case; empty for none.
std::string ResultType(const std::string& declaration);

// Calls `function` with at most three argument words, each as wide as the host's word, and
// answers the word it answers.
HostWord CallWords(void* function, const std::vector<HostWord>& words);

// Calls `function`, a member the plug-in registered, with at most three argument words (an
// extension method's object first), each as wide as the host's word: a Boolean, an Integer and a
// handle each take one, as the host passes them. It reads the answer as `declaration` names it. A
// string or object answered is a new reference, the caller's: read, then given back to the host.
MemberAnswer PlayMember(SimHost& host, void* function, const std::string& declaration,
                        const std::vector<HostWord>& words);

// An answer as a user reads it: the integer, "\"bytes\"", "an object", "nil", or "done" where
// the member answers nothing.
std::string Describe(const MemberResult& result);
// A property's value: true or false, the integer, the double ("0" when zero), and for a string
// or object "a string", "an object" or "nil".
std::string Describe(const PropertyValue& value);

}  // namespace qel::sim

#endif  // QEL_HOST_MEMBER_PLAYER_H_
