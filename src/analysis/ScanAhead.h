// Work on a row of items done ahead on worker threads and handed out strictly in order: the
// files of a run are independent until their lines are written, and only the writing must
// keep their order. At most Window items are done and not yet released, which bounds the
// memory the results hold. With one job there are no threads: Take does the item itself, so
// a single-threaded run does exactly what it did before there were workers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

template <typename TResult>
class TScanAhead {
public:
  // work(index, result) fills result for item index; it is called from the workers, so it
  // must only read shared state, and it must not throw (keep errors in the result).
  TScanAhead(std::size_t count, unsigned jobs, std::function<void(std::size_t, TResult&)> work)
      : Count(count), Window(jobs > 1 ? jobs + 1 : 1), Work(std::move(work)), Results(Window),
        DoneIndex(Window, NotDone) {
    if (jobs > 1)
      for (unsigned i = 0; i < jobs && i < count; ++i) Workers.emplace_back([this] { RunWorker(); });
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

  // The result of item index, waiting for it if need be. Items are taken in order, 0 first,
  // each released before the next is taken.
  TResult& Take(std::size_t index) {
    TResult& result = Results[index % Window];
    if (Workers.empty()) {
      Work(index, result);
      return result;
    }
    std::unique_lock lock(Mutex);
    ItemDone.wait(lock, [&] { return DoneIndex[index % Window] == index; });
    return result;
  }

  // The item's result is no longer used; its slot takes the item Window places on.
  void Release(std::size_t index) {
    if (Workers.empty()) return;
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
    std::unique_lock lock(Mutex);
    for (;;) {
      SlotFreed.wait(lock, [this] { return Stopping || Next >= Count || Next < Released + Window; });
      if (Stopping || Next >= Count) return;
      const std::size_t index = Next++;
      lock.unlock();
      Work(index, Results[index % Window]);
      lock.lock();
      DoneIndex[index % Window] = index;
      ItemDone.notify_all();
    }
  }

  const std::size_t Count;
  const std::size_t Window;
  const std::function<void(std::size_t, TResult&)> Work;
  std::vector<TResult> Results;       // slot index % Window
  std::vector<std::size_t> DoneIndex; // per slot: the item whose result it holds, or NotDone

  std::mutex Mutex;
  std::condition_variable ItemDone;
  std::condition_variable SlotFreed;
  std::size_t Next = 0;     // the next item a worker takes
  std::size_t Released = 0; // items released by the taker
  bool Stopping = false;
  std::vector<std::thread> Workers; // last: started once everything above exists
};
