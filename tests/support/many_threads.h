#ifndef QEL_TESTS_SUPPORT_MANY_THREADS_H_
#define QEL_TESTS_SUPPORT_MANY_THREADS_H_

// Threads that call the plug-in at once, each keeping what it found for the test's own thread:
// failures are added there, after every thread has ended.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qel::testing {

// As many as a preemptive program may well run at once.
constexpr int kThreadsAtOnce = 16;

// Runs `work(thread, &found)` on kThreadsAtOnce threads that start together, and answers every
// line a thread put in its `found`, in thread order.
template <typename Work>
std::vector<std::string> OnThreadsAtOnce(Work work) {
  std::vector<std::vector<std::string>> found(kThreadsAtOnce);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreadsAtOnce; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreadsAtOnce) std::this_thread::yield();
      work(t, &found[static_cast<size_t>(t)]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> all;
  for (const std::vector<std::string>& lines : found)
    all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_MANY_THREADS_H_
