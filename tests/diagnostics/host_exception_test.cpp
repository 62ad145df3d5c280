/*
 * Checks how C++ exceptions and plain messages become exceptions of the host's language. The type
 * of a C++ exception decides the host class and the words before its description; raising then
 * means making an instance, setting its message and error number, and handing it to the host. The
 * simulated host records raises and service calls, so the tests can compare class, text and order,
 * also on hosts that lack a class, a release service or memory for the message.
 */
#include "diagnostics/host_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/allocation_faults.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"

namespace qel {
namespace {

using testing::InProcessPlugin;

// An exception whose description the test chooses, null included.
template <typename Base>
struct Described : Base {
  explicit Described(const char* text) : text_(text) {}
  const char* what() const noexcept override { return text_; }
  // Only the pointer is kept, so the text must outlive each copy of the exception; the tests pass
  // literals or null.
  const char* text_;
};

struct TranslationCase {
  const char* name;
  std::function<void()> translate;
  const char* class_name;
  // Owned text, because the long row composes its expected message at run time.
  std::string message;
};
void PrintTo(const TranslationCase& row, std::ostream* out) { *out << row.name; }

class TranslateStdExceptionTest : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(TranslateStdExceptionTest, RaisesTheClassOfTheDynamicType) {
  InProcessPlugin plugin;
  GetParam().translate();
  ASSERT_EQ(plugin.host().raised().size(), 1u);
  const sim::RaisedException& raised = plugin.host().raised()[0];
  EXPECT_EQ(raised.class_name, GetParam().class_name);
  EXPECT_EQ(raised.message, GetParam().message);
  EXPECT_EQ(raised.error_number, 0);
}

template <typename E>
std::function<void()> Translate(E e) {
  // Captured by value as its own type E: the exception lives until the test runs, and neither its
  // dynamic type nor its what() is lost, as both would be in a copy made as std::exception.
  return [e] { TranslateStdException(e); };
}

// The class does not simply follow the standard hierarchy. out_of_range and length_error are both
// logic_errors, yet the first gives OutOfBoundsException and the second RuntimeException. With a
// description the text ends in a colon and that description, as in "C++ Exception: e"; a null one
// leaves "C++ Exception." instead.
const TranslationCase kTranslationCases[] = {
    {"BadAlloc", Translate(Described<std::bad_alloc>("bad allocation")), "OutOfMemoryException",
     "Failed to allocate memory: bad allocation"},
    {"BadArrayNewLengthIsABadAlloc", Translate(Described<std::bad_array_new_length>("n")),
     "OutOfMemoryException", "Failed to allocate memory: n"},
    {"RangeError", Translate(std::range_error("r")), "OutOfBoundsException",
     "C++ reports range error: r"},
    {"OutOfRangeEmpty", Translate(std::out_of_range("")), "OutOfBoundsException",
     "C++ reports range error."},
    {"OverflowIsOutOfBounds", Translate(std::overflow_error("o")), "OutOfBoundsException",
     "C++ reports overflow error: o"},
    {"Underflow", Translate(std::underflow_error("u")), "OutOfBoundsException",
     "C++ reports underflow error: u"},
    {"BadCast", Translate(Described<std::bad_cast>("cast")), "IllegalCastException",
     "C++ Illegal Cast Exception: cast"},
    {"LengthErrorFallsToRuntime", Translate(std::length_error("string too long")),
     "RuntimeException", "C++ Exception: string too long"},
    {"InvalidArgument", Translate(std::invalid_argument("i")), "RuntimeException",
     "C++ Exception: i"},
    {"DomainError", Translate(std::domain_error("d")), "RuntimeException", "C++ Exception: d"},
    {"PlainRuntimeError", Translate(std::runtime_error("e")), "RuntimeException",
     "C++ Exception: e"},
    {"NullDescription", Translate(Described<std::exception>(nullptr)), "RuntimeException",
     "C++ Exception."},
    {"LongDescriptionIsWhole", Translate(std::logic_error(std::string(5000, 'x'))),
     "RuntimeException", "C++ Exception: " + std::string(5000, 'x')},
};
INSTANTIATE_TEST_SUITE_P(Table, TranslateStdExceptionTest, ::testing::ValuesIn(kTranslationCases),
                         testing::CaseName());

// Without memory for the message, it is composed in the frame and cut there.
TEST(TranslateStdExceptionMemoryTest, LongDescriptionIsCutWhereNoMemoryCanBeHad) {
  InProcessPlugin plugin;
  FailAllocationForTesting(AllocationKind::kZeroedBlock, 1);
  TranslateStdException(std::logic_error(std::string(5000, 'x')));
  // Reset before the first ASSERT, which returns from the test on failure and would skip this
  // line, leaving the fault set.
  FailAllocationForTesting(AllocationKind::kZeroedBlock, 0);
  ASSERT_EQ(plugin.host().raised().size(), 1u);
  EXPECT_EQ(plugin.host().raised()[0].class_name, "RuntimeException");
  // "C++ Exception: " takes 15 of the 1023 characters that fit, which leaves 1008 x's; with memory
  // the same exception keeps its 5000.
  EXPECT_EQ(plugin.host().raised()[0].message, "C++ Exception: " + std::string(1023 - 15, 'x'));
}

TEST(RaiseHostExceptionTest, ClassTheHostCannotMakeBecomesRuntimeException) {
  sim::HostConfig config;
  config.missing_classes = {"OutOfMemoryException"};
  InProcessPlugin plugin(config);
  TranslateStdException(Described<std::bad_alloc>("bad allocation"));
  ASSERT_EQ(plugin.host().raised().size(), 1u);
  EXPECT_EQ(plugin.host().raised()[0].class_name, "RuntimeException");
  EXPECT_EQ(plugin.host().raised()[0].message, "Failed to allocate memory: bad allocation");
}

TEST(RaiseHostExceptionTest, NeitherClassAvailableRaisesNothingAndHoldsNothing) {
  sim::HostConfig config;
  config.missing_classes = {"NilObjectException", "RuntimeException"};
  InProcessPlugin plugin(config);
  RaiseHostException("NilObjectException", "folderitem is nil");
  EXPECT_TRUE(plugin.host().raised().empty());
  // One attempt for the class asked for and one for the RuntimeException fallback, then it gives
  // up.
  EXPECT_EQ(plugin.host().ServiceCalls("PluginNewInstance"), 2);
}

TEST(RaiseHostExceptionTest, NullOrEmptyTextGivesAnEmptyMessage) {
  // The cast gives both elements one type; a bare nullptr beside a literal would not let the
  // list's type be deduced.
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    InProcessPlugin plugin;
    RaiseHostException("RuntimeException", text);
    ASSERT_EQ(plugin.host().raised().size(), 1u);
    // Compared as a filled optional, so an exception whose Message was never set would fail; the
    // empty message must come without building a host string.
    EXPECT_EQ(plugin.host().raised()[0].message, std::optional<std::string>(""));
    EXPECT_EQ(plugin.host().ServiceCalls("REALBuildStringWithEncoding"), 0);
  }
}

// A host that cannot take back the message or the instance still gets the whole exception;
// it keeps what it could not take back.
TEST(RaiseHostExceptionTest, HostThatCannotTakeBackStillGetsTheException) {
  const struct {
    const char* missing;
    // Without REALUnlockString the message string stays behind, and without REALUnlockObject the
    // exception instance does. The wrapper REALBuildStringWithEncoding answers null on a host
    // without REALUnlockString, but an exception must still carry its message there.
    testing::Leftovers kept;
  } kRows[] = {{"REALUnlockString", {0, 1, 0}}, {"REALUnlockObject", {1, 0, 0}}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.missing);
    sim::HostConfig config;
    config.missing = {row.missing};
    InProcessPlugin plugin(config);
    RaiseHostException("NilObjectException", "folderitem is nil");
    ASSERT_EQ(plugin.host().raised().size(), 1u);
    EXPECT_EQ(plugin.host().raised()[0].class_name, "NilObjectException");
    EXPECT_EQ(plugin.host().raised()[0].message, "folderitem is nil");
    EXPECT_EQ(plugin.host().raised()[0].error_number, 0);
    plugin.Allow(row.kept);
  }
}

// The message is built first and released last, around the instance's whole life.
TEST(RaiseHostExceptionTest, OutOfBoundsInOrder) {
  InProcessPlugin plugin;
  RaiseOutOfBounds("index 7");
  std::string order;
  for (const auto& call : plugin.host().calls()) order += call.service + " ";
  // Both properties are set before the raise, so the program never catches a half-filled
  // exception. The plug-in gives back its own references only after the host has taken the
  // instance.
  EXPECT_EQ(order,
            "REALBuildStringWithEncoding PluginNewInstance REALSetPropValueString "
            "REALSetPropValueInteger RuntimeRaiseException REALUnlockObject REALUnlockString ");
  ASSERT_EQ(plugin.host().raised().size(), 1u);
  EXPECT_EQ(plugin.host().raised()[0].class_name, "OutOfBoundsException");
  EXPECT_EQ(plugin.host().raised()[0].message, "index 7");
}

}  // namespace
}  // namespace qel
