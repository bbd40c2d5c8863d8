// A mutex and a condition variable with the standard library's interface (std::unique_lock and
// std::lock_guard take the mutex), for threads that hand work to each other many thousand times
// a run. On Linux they are the standard ones. This toolchain's standard ones for Windows
// (winpthreads) wait on kernel objects, dear on Windows and a Wine server's round trip each under
// Wine; the system's slim locks and condition variables wait in the process.
#pragma once

#include <mutex>

#ifdef _WIN32

class TMutex {
public:
  TMutex() = default;
  TMutex(const TMutex&) = delete;
  TMutex& operator=(const TMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

private:
  friend class TConditionVariable;
  void* Lock = nullptr; // an SRWLOCK, whose initial state is a null pointer
};

class TConditionVariable {
public:
  TConditionVariable() = default;
  TConditionVariable(const TConditionVariable&) = delete;
  TConditionVariable& operator=(const TConditionVariable&) = delete;

  void wait(std::unique_lock<TMutex>& lock);
  template <typename TPredicate>
  void wait(std::unique_lock<TMutex>& lock, TPredicate ready) {
    while (!ready()) wait(lock);
  }
  void notify_one() noexcept;
  void notify_all() noexcept;

private:
  void* Condition = nullptr; // a CONDITION_VARIABLE, whose initial state is a null pointer
};

#else

#include <condition_variable>

using TMutex = std::mutex;
using TConditionVariable = std::condition_variable;

#endif
