// Work on a row of items done ahead by several threads and handed out strictly in order: the
// files of a run are independent until their lines are written, and only the writing must
// keep their order. The thread that takes the results is one of the jobs and works on items
// while it waits, so there are never more busy threads than jobs: on a machine with as many
// cores as jobs, no thread is switched out for another. At most Window items are done and not
// yet released, which bounds the memory the results hold. With one job there are no other
// threads, and Take does each item itself.
//
// Each thread also has a scratch of its own, kept from item to item: memory that is written
// again and again should stay in one core's cache. Writing over memory that another core used
// last makes the cores trade it, which costs more than the work on it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

template <typename TResult, typename TScratch>
class TScanAhead {
public:
  // work(index, result, scratch) fills result for item index, using the scratch of the thread it
  // runs on; it is called from any of the threads, so it must only read shared state, and it
  // must not throw (keep errors in the result).
  TScanAhead(std::size_t count, unsigned jobs, std::function<void(std::size_t, TResult&, TScratch&)> work)
      : Count(count), Window(jobs > 1 ? jobs + 1 : 1), Work(std::move(work)), Results(Window),
        DoneIndex(Window, NotDone) {
    for (unsigned i = 1; i < jobs && i < count; ++i) Workers.emplace_back([this] { RunWorker(); });
  }

  // Stops the workers after the items they are on; results not taken are dropped.
  ~TScanAhead() {
    {
      const std::lock_guard lock(Mutex);
      Stopping = true;
    }
    SlotFreed.notify_all();
    for (std::thread& worker : Workers) worker.join();
  }

  TScanAhead(const TScanAhead&) = delete;
  TScanAhead& operator=(const TScanAhead&) = delete;

  // The result of item index. Until it is done, the calling thread works on items nobody has
  // started, but leaves the window's last place to the workers: were it to take that, a worker
  // done first would wait for it. Items are taken in order, 0 first, each released before the
  // next is taken.
  TResult& Take(std::size_t index) {
    std::unique_lock lock(Mutex);
    while (DoneIndex[index % Window] != index) {
      if (Next == index || (Next < Count && Next + 1 < Released + Window)) {
        DoItem(lock, TakerScratch);
        continue;
      }
      ItemDone.wait(lock);
    }
    return Results[index % Window];
  }

  // The item's result is no longer used; its slot takes the item Window places on.
  void Release(std::size_t index) {
    {
      const std::lock_guard lock(Mutex);
      DoneIndex[index % Window] = NotDone;
      Released = index + 1;
    }
    SlotFreed.notify_all();
  }

private:
  static constexpr std::size_t NotDone = std::numeric_limits<std::size_t>::max();

  void RunWorker() {
    TScratch scratch;
    std::unique_lock lock(Mutex);
    for (;;) {
      SlotFreed.wait(lock, [this] { return Stopping || Next >= Count || Next < Released + Window; });
      if (Stopping || Next >= Count) return;
      DoItem(lock, scratch);
      ItemDone.notify_all();
    }
  }

  // Works on the next item, with the lock held on entry and on return but not while working.
  void DoItem(std::unique_lock<std::mutex>& lock, TScratch& scratch) {
    const std::size_t index = Next++;
    lock.unlock();
    Work(index, Results[index % Window], scratch);
    lock.lock();
    DoneIndex[index % Window] = index;
  }

  const std::size_t Count;
  const std::size_t Window;
  const std::function<void(std::size_t, TResult&, TScratch&)> Work;
  std::vector<TResult> Results;       // slot index % Window
  std::vector<std::size_t> DoneIndex; // per slot: the item whose result it holds, or NotDone
  TScratch TakerScratch;              // the workers' are their own

  std::mutex Mutex;
  std::condition_variable ItemDone;
  std::condition_variable SlotFreed;
  std::size_t Next = 0;     // the next item to be started
  std::size_t Released = 0; // items released by the taker
  bool Stopping = false;
  std::vector<std::thread> Workers; // last: started once everything above exists
};
