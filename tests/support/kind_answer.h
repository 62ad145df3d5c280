#ifndef QEL_TESTS_SUPPORT_KIND_ANSWER_H_
#define QEL_TESTS_SUPPORT_KIND_ANSWER_H_

#include <optional>
#include <string>

#include "sim_host.h"

namespace qel::testing {

// Takes back what a call of KindKVX on `item` left: expects the item unlocked and the answer in
// UTF-8, releases both, and gives the answer's bytes; nullopt for nil.
std::optional<std::string> TakeKindAnswer(sim::SimHost& host, HostObject item, HostString answer);

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_KIND_ANSWER_H_
