// Threads that run tasks handed to them in order of submission, and a way to
// wait for one task to be done. The caller's thread is never one of them:
// with no threads, each task runs in submit() itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace columns {

class WorkPool {
public:
  explicit WorkPool(int threads);
  ~WorkPool(); // waits for every task submitted
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Runs `task` on one of the threads; its number, counting from 0.
  std::uint64_t submit(std::function<void()> task);
  // Returns once task `number` has run.
  void wait(std::uint64_t number);
  // Returns once every task submitted has run.
  void waitAll();

private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_, finished_;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> queue_;
  std::vector<bool> done_; // by task number
  std::uint64_t submitted_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The threads a read or write uses: `asked` when given (> 0), else one a
// processor this process may run on.
int threadCount(int asked);

} // namespace columns
