// Storage for the large arrays a table is read into (millions of values):
// on Linux taken in whole 2 MiB pages where the system allows it, so that
// the first touch of tens of megabytes costs a few dozen page faults rather
// than thousands; elsewhere the usual allocation.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace runview {

template <class T> struct BigAllocator {
  using value_type = T;
  BigAllocator() = default;
  template <class U> BigAllocator(const BigAllocator<U>&) {}

  static constexpr std::size_t page = std::size_t{2} << 20;

  T* allocate(std::size_t n) {
#if defined(__linux__)
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= page) {
      const std::size_t rounded = (bytes + page - 1) / page * page;
      void* p = std::aligned_alloc(page, rounded);
      if (p == nullptr) throw std::bad_alloc();
      ::madvise(p, rounded, MADV_HUGEPAGE); // advice only: its failure changes nothing
      return static_cast<T*>(p);
    }
#endif
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
#if defined(__linux__)
    if (n * sizeof(T) >= page) {
      std::free(p);
      return;
    }
#endif
    std::allocator<T>().deallocate(p, n);
  }
  // Elements made without a value: storage about to be written over is
  // neither zeroed nor touched before.
  template <class U> void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args> void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U> bool operator==(const BigAllocator<U>&) const {
    return true;
  }
};

template <class T> using BigArray = std::vector<T, BigAllocator<T>>;

} // namespace runview
