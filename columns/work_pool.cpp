/*
 * Tasks wait in one queue under one mutex; the worker threads take them from its front, run them
 * unlocked and then mark their number done for the waiting callers.
 */
#include "columns/work_pool.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace columns {

WorkPool::WorkPool(int threads) {
  for (int i = 0; i < threads; ++i)
    threads_.emplace_back([this] { work(); });
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_)
    t.join();
}

std::uint64_t WorkPool::submit(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  const std::uint64_t number = submitted_++;
  done_.push_back(false);
  if (threads_.empty()) {
    lock.unlock();
    // Run with the mutex released, so the task may itself call submit().
    task();
    lock.lock();
    done_[number] = true;
    return number;
  }
  queue_.emplace_back(number, std::move(task));
  lock.unlock();
  ready_.notify_one();
  return number;
}

void WorkPool::wait(std::uint64_t number) {
  std::unique_lock lock(mutex_);
  // `number` must come from submit(): done_ is indexed unchecked.
  finished_.wait(lock, [&] { return done_[number]; });
}

void WorkPool::waitAll() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] {
    for (bool d : done_)
      if (!d) return false;
    return true;
  });
}

void WorkPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return; // stopping, and nothing left
    auto [number, task] = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
    // Looked up afresh under the lock, since submit() may have grown done_ while the task ran.
    done_[number] = true;
    // All waiters share finished_ but wait for different numbers, so waking just one could wake
    // the wrong one.
    finished_.notify_all();
  }
}

int threadCount(int asked) {
  if (asked > 0) return asked;
#if defined(__linux__)
  cpu_set_t set;
  // A process bound to 2 of 16 processors gets 2 here.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

} // namespace columns
