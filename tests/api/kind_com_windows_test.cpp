#include <windows.h>
// windows.h first: COM's header builds on it.
#include <gtest/gtest.h>
#include <objbase.h>

#include <optional>
#include <string>
#include <thread>

#include "api/kind_fixture.h"

namespace qel {
namespace {

// What a thread's COM says of it: its apartment, or the error for a thread without COM.
struct ComState {
  HRESULT query;
  APTTYPE type;
  bool operator==(const ComState& other) const {
    return query == other.query && (FAILED(query) || type == other.type);
  }
};

ComState CurrentComState() {
  ComState state{E_FAIL, APTTYPE_CURRENT};
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  state.query = CoGetApartmentType(&state.type, &qualifier);
  return state;
}

// A thread as the host may start it: without COM, or in one of the apartments.
struct ThreadRow {
  const char* name;
  bool with_com;
  DWORD apartment;  // with_com only
  // An apartment the thread can enter only once it holds no count of COM at all: a count left
  // behind in the single-threaded apartment refuses the multi-threaded one, and the reverse.
  DWORD other_apartment;
};

constexpr ThreadRow kThreadRows[] = {
    {"a thread without COM", false, 0, COINIT_MULTITHREADED},
    {"a single-threaded apartment", true, COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED},
    {"the multi-threaded apartment", true, COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED},
};

// What one thread saw: the answer, its COM state around the call, and whether, once it gave
// back its own count, it held none.
struct ThreadOutcome {
  std::optional<std::string> answer;
  HRESULT own_initialize = E_FAIL;
  ComState before{};
  ComState after{};
  HRESULT other_apartment = E_FAIL;
};

class KindComTest : public testing::KindFixture {
 protected:
  void SetUp() override {
    notes_ = folder_.Touch("notes.txt").u8string();
    Load(sim::HostOfVersion(2019.1));
  }

  ThreadOutcome KindOnNewThread(const ThreadRow& row) {
    ThreadOutcome outcome;
    std::thread thread([&] {
      if (row.with_com) outcome.own_initialize = CoInitializeEx(nullptr, row.apartment);
      outcome.before = CurrentComState();
      outcome.answer = Kind(notes_, kREALTextEncodingUTF8);
      outcome.after = CurrentComState();
      if (row.with_com && SUCCEEDED(outcome.own_initialize)) CoUninitialize();
      outcome.other_apartment = CoInitializeEx(nullptr, row.other_apartment);
      if (SUCCEEDED(outcome.other_apartment)) CoUninitialize();
    });
    thread.join();
    return outcome;
  }

  std::string notes_;
};

// A thread of the host may have no COM, or be in either apartment: each gets the answer the
// test's own thread gets, and keeps its COM as it was, with no count added or taken.
TEST_F(KindComTest, AnswersOnEveryThreadAndLeavesItsComAsItWas) {
  const std::optional<std::string> expected = Kind(notes_, kREALTextEncodingUTF8);
  ASSERT_TRUE(expected.has_value());
  for (const ThreadRow& row : kThreadRows) {
    SCOPED_TRACE(row.name);
    const ThreadOutcome outcome = KindOnNewThread(row);
    if (row.with_com) {
      EXPECT_EQ(outcome.own_initialize, S_OK);
    }
    EXPECT_EQ(outcome.answer, expected);
    EXPECT_TRUE(outcome.after == outcome.before)
        << "apartment query " << outcome.before.query << " type " << outcome.before.type
        << " became " << outcome.after.query << " type " << outcome.after.type;
    EXPECT_EQ(outcome.other_apartment, S_OK) << "the thread still held a count of COM";
  }
}

}  // namespace
}  // namespace qel
