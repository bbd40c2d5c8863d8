// Work on a row of items done ahead by several threads and handed out strictly in order: the
// files of a run are independent until their lines are written, and only the writing must
// keep their order. The thread that takes the results is one of the jobs and works on items
// while it waits, so there are never more busy threads than jobs: on a machine with as many
// cores as jobs, no thread is switched out for another. At most WindowFor(jobs) items are done
// and not yet released, and, but for the item the taker waits for, the items started and not
// released weigh at most BytesAhead together (the files' sizes), which bounds the memory the
// results hold whatever the number of jobs. Unless their weights come known, the first worker
// weighs the items before it starts one; meanwhile the taker does them in order, which needs no
// weights. With one job there are no other threads, and Take does each item itself.
//
// Each thread also has a scratch of its own, kept from item to item: memory that is written
// again and again should stay in one core's cache. Writing over memory that another core used
// last makes the cores trade it, which costs more than the work on it.
//
// An exception from the work on an item is kept with its result and raised by Take.
//
// ForEachPiece is the plain form, for a pass whose items need no order: the threads take
// pieces of the row until none is left.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "Locks.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// Starts a thread that runs body; a seam for tests of a start that fails.
using TThreadStarter = std::function<std::thread(std::function<void()> body)>;

inline std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

// Runs work(begin, end) over the items [0, count), piece by piece, on up to jobs threads, the
// calling one among them, and returns once every item is done: for a pass whose items are too
// small to be handed out one by one. A thread that cannot be started leaves its share to the
// others. The first exception raised by a piece is raised again once the threads are done.
inline void ForEachPiece(std::size_t count, std::size_t piece, unsigned jobs,
                         const std::function<void(std::size_t, std::size_t)>& work,
                         const TThreadStarter& startThread = StartThread) {
  std::atomic<std::size_t> next = 0;
  std::mutex mutex;
  std::exception_ptr error;
  const auto runPieces = [&] {
    try {
      for (std::size_t begin; (begin = next.fetch_add(piece)) < count;) work(begin, std::min(count, begin + piece));
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!error) error = std::current_exception();
      next = count; // the others stop after their piece
    }
  };
  std::vector<std::thread> threads;
  const auto joinThreads = [&] {
    for (std::thread& thread : threads) thread.join();
  };
  try {
    for (unsigned i = 1; i < jobs && i * piece < count; ++i) threads.push_back(startThread(runPieces));
  } catch (const std::system_error&) {
    // Those started share the work.
  } catch (...) {
    next = count;
    joinThreads();
    throw;
  }
  runPieces();
  joinThreads();
  if (error) std::rethrow_exception(error);
}

template <typename TResult, typename TScratch>
class TScanAhead {
public:
  // work(index, result, scratch) fills result for item index, using the scratch of the thread it
  // runs on; it is called from any of the threads, so it must only read shared state. An item
  // weighs weigh(index), called on a worker, or nothing when weigh is empty. When a thread
  // cannot be started (the system allows no more), the work is left to those started; with
  // none, to the calling thread alone, as with one job.
  TScanAhead(std::size_t count, unsigned jobs, std::function<void(std::size_t, TResult&, TScratch&)> work,
             std::function<std::uint64_t(std::size_t)> weigh = {}, std::uint64_t bytesAhead = NoLimit,
             const TThreadStarter& startThread = StartThread)
      : TScanAhead(count, jobs, std::move(work), std::move(weigh), std::vector<std::uint64_t>(), bytesAhead,
                   startThread) {}

  // The same for items whose weights are known already, one for each: none is weighed, and the
  // workers start at once.
  TScanAhead(std::size_t count, unsigned jobs, std::function<void(std::size_t, TResult&, TScratch&)> work,
             std::vector<std::uint64_t> weights, std::uint64_t bytesAhead,
             const TThreadStarter& startThread = StartThread)
      : TScanAhead(count, jobs, std::move(work), nullptr, std::move(weights), bytesAhead, startThread) {}

  // Stops the workers after the items they are on; results not taken are dropped.
  ~TScanAhead() { StopWorkers(); }

  TScanAhead(const TScanAhead&) = delete;
  TScanAhead& operator=(const TScanAhead&) = delete;

  // The result of item index. Until it is done, the calling thread works on items nobody has
  // started, but leaves the window's last place to the workers: were it to take that, a worker
  // done first would wait for it. Items are taken in order, 0 first, each released before the
  // next is taken.
  TResult& Take(std::size_t index) {
    std::unique_lock<TMutex> lock(Mutex, std::defer_lock);
    LockSoon(lock);
    for (int looks = 0; DoneIndex[index % Window] != index;) {
      if (Next == index || (Next < Count && Next + 1 < Released + Window && FitsAhead(Next, BytesStarted))) {
        DoItem(lock, TakerScratch);
        continue;
      }
      // A small item is done sooner than a wait and its wake-up take: the taker looks again for
      // a moment before it sleeps.
      if (looks++ < TakerLooks) {
        lock.unlock();
        Pause(64);
        LockSoon(lock);
        continue;
      }
      ItemDone.wait(lock);
    }
    if (Errors[index % Window]) std::rethrow_exception(std::exchange(Errors[index % Window], nullptr));
    return Results[index % Window];
  }

  // The item's result is no longer used; its slot takes the item Window places on.
  void Release(std::size_t index) {
    bool wake;
    {
      std::unique_lock<TMutex> lock(Mutex, std::defer_lock);
      LockSoon(lock);
      DoneIndex[index % Window] = NotDone;
      Released = index + 1;
      BytesStarted -= Weight(index);
      wake = HalfFreeFrom(Next);
    }
    // Where the taker is the slower, a worker woken for each place freed would do one item and
    // sleep again, and many workers would fight over the lock for it: sleeping workers are woken
    // once half the window is free, one at a time (see RunWorker).
    if (wake) SlotFreed.notify_one();
  }

  static constexpr std::uint64_t NoLimit = std::numeric_limits<std::uint64_t>::max();

  // Items differ in size: with a few of them ahead for each job, a thread done early goes on
  // with another while the taker waits for a large one, instead of waiting with it.
  static constexpr std::size_t WindowFor(unsigned jobs) { return jobs > 1 ? 4 * std::size_t{jobs} : 1; }

private:
  static constexpr std::size_t NotDone = std::numeric_limits<std::size_t>::max();

  TScanAhead(std::size_t count, unsigned jobs, std::function<void(std::size_t, TResult&, TScratch&)> work,
             std::function<std::uint64_t(std::size_t)> weigh, std::vector<std::uint64_t> weights,
             std::uint64_t bytesAhead, const TThreadStarter& startThread)
      : Count(count), Window(WindowFor(jobs)), BytesAhead(bytesAhead), Work(std::move(work)), Weigh(std::move(weigh)),
        ItemBytes(Weigh ? std::vector<std::uint64_t>(count) : std::move(weights)), Results(Window), Errors(Window),
        DoneIndex(Window, NotDone), Weighed(!Weigh) {
    if (!ItemBytes.empty() && ItemBytes.size() != count) throw std::invalid_argument("one weight for each item");
    try {
      for (unsigned i = 1; i < jobs && i < count; ++i)
        Workers.push_back(startThread([this, first = i == 1] { RunWorker(first); }));
    } catch (const std::system_error&) {
      // Those started share the work; with none, the taker does each item as it is taken.
    } catch (...) {
      StopWorkers();
      throw;
    }
  }

  // Locks lock, made with std::defer_lock, trying for a moment before the system is asked to
  // wait: the lock is held for a few instructions at a time, while a wait and its wake-up are
  // system calls, dearer than the work on a small item, on a virtual machine above all.
  static void LockSoon(std::unique_lock<TMutex>& lock) {
    for (int tries = 0; tries < 64; ++tries) {
      if (lock.try_lock()) return;
      Pause(1);
    }
    lock.lock();
  }

  // How often the taker looks again for the item it waits for, 64 pauses apart, before it
  // sleeps: some tens of microseconds in all.
  static constexpr int TakerLooks = 16;

  static void Pause(int times) {
    for (int i = 0; i < times; ++i) {
#if defined(__x86_64__) || defined(_M_X64)
      _mm_pause();
#endif
    }
  }

  void StopWorkers() {
    {
      const std::lock_guard lock(Mutex);
      Stopping = true;
    }
    SlotFreed.notify_all();
    for (std::thread& worker : Workers) worker.join();
    Workers.clear();
  }

  std::uint64_t Weight(std::size_t index) const { return Weighed && !ItemBytes.empty() ? ItemBytes[index] : 0; }

  // Whether item may start beside those started and not released, which weigh started: alone, it
  // may; ahead of the taker, only once the items are weighed.
  bool FitsAhead(std::size_t item, std::uint64_t started) const {
    return Weighed && (started == 0 || Weight(item) <= BytesAhead - std::min(BytesAhead, started));
  }

  // Whether half the window at least is free for the items from next on.
  bool HalfFreeFrom(std::size_t next) const { return Released + Window - next >= Window / 2; }

  // Whether a worker may start item, which comes after the items started, which weigh started.
  bool WorkerMayStart(std::size_t item, std::uint64_t started) const {
    return item < Count && item < Released + Window && FitsAhead(item, started);
  }

  // Fills ItemBytes, then counts the items started meanwhile. An item that cannot be weighed
  // goes alone.
  void WeighItems() {
    for (std::size_t i = 0; i < Count; ++i) {
      if (i % 256 == 0) {
        const std::lock_guard lock(Mutex);
        if (Stopping) return;
      }
      try {
        ItemBytes[i] = Weigh(i);
      } catch (...) {
        ItemBytes[i] = NoLimit;
      }
    }
    {
      const std::lock_guard lock(Mutex);
      Weighed = true;
      for (std::size_t i = Released; i < Next; ++i) BytesStarted += ItemBytes[i];
    }
    SlotFreed.notify_all();
  }

  void RunWorker(bool first) {
    if (first && Weigh) WeighItems();
    TScratch scratch;
    std::unique_lock<TMutex> lock(Mutex);
    for (;;) {
      SlotFreed.wait(lock, [this] { return Stopping || Next >= Count || WorkerMayStart(Next, BytesStarted); });
      if (Stopping || Next >= Count) return;
      // A release wakes one worker. While half the window stays free, the one woken wakes
      // another: the release of a heavy item can make room for several.
      if (HalfFreeFrom(Next + 1) && WorkerMayStart(Next + 1, BytesStarted + Weight(Next))) SlotFreed.notify_one();
      DoItem(lock, scratch);
      ItemDone.notify_one(); // only the taker waits for it
    }
  }

  // Works on the next item, with the lock held on entry and on return but not while working.
  void DoItem(std::unique_lock<TMutex>& lock, TScratch& scratch) {
    const std::size_t index = Next++;
    BytesStarted += Weight(index);
    lock.unlock();
    std::exception_ptr error;
    try {
      Work(index, Results[index % Window], scratch);
    } catch (...) {
      error = std::current_exception();
    }
    LockSoon(lock);
    Errors[index % Window] = std::move(error);
    DoneIndex[index % Window] = index;
  }

  const std::size_t Count;
  const std::size_t Window;
  const std::uint64_t BytesAhead;
  const std::function<void(std::size_t, TResult&, TScratch&)> Work;
  const std::function<std::uint64_t(std::size_t)> Weigh;
  std::vector<std::uint64_t> ItemBytes; // given, or written by the first worker until Weighed; empty: no weights
  std::vector<TResult> Results;       // slot index % Window
  std::vector<std::exception_ptr> Errors; // per slot: what the work on its item raised
  std::vector<std::size_t> DoneIndex; // per slot: the item whose result it holds, or NotDone
  TScratch TakerScratch;              // the workers' are their own

  TMutex Mutex;
  TConditionVariable ItemDone;
  TConditionVariable SlotFreed;
  std::size_t Next = 0;     // the next item to be started
  std::size_t Released = 0; // items released by the taker
  std::uint64_t BytesStarted = 0; // the weight of the items started and not released, once weighed
  bool Weighed;
  bool Stopping = false;
  std::vector<std::thread> Workers; // last: started once everything above exists
};
