// TScanAhead: results come out in order whatever the number of jobs, the workers never run more
// than their window, nor their bytes, ahead of the items released, the taking thread is one of
// the jobs, dropping the queue early stops them, and no failure on a thread ends the program.
#include "ScanAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Drives TScanAhead and ForEachPiece with small work functions whose timing, failures and threads
// the tests control. With TScanAhead the usual pattern is Take(i) and then Release(i) in rising
// order: Take gives the result of an item or raises what its work raised, and Release makes room
// for later items. Work may run on several threads, so what it shares with a test is atomic or
// guarded by a mutex. Waits on a condition variable end after ten seconds and set a flag, so a
// broken rule fails the test instead of hanging it. Custom TThreadStarter functions make chosen
// thread starts fail.
TEST(ScanAhead, ResultsComeOutInOrder) {
  for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{200}}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", items " + std::to_string(count));
      TScanAhead<std::string, int> scans(count, jobs, [](std::size_t index, std::string& result, int&) {
        // Uneven work, so that later items often finish first.
        if (index % 7 == 0) std::this_thread::yield();
        result = "item " + std::to_string(index);
      });
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(scans.Take(i), "item " + std::to_string(i));
        scans.Release(i);
      }
    }
  }
}

TEST(ScanAhead, WorkersStayWithinTheirWindow) {
  for (const unsigned jobs : {2u, 4u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    // Declared before scans, as is the state shared with the work in the other tests: locals are
    // destroyed in reverse order, so the queue has stopped its workers before the variables they
    // use are gone.
    std::atomic<std::size_t> released = 0;
    std::atomic<bool> beyond = false;
    TScanAhead<std::size_t, int> scans(500, jobs, [&](std::size_t index, std::size_t& result, int&) {
      // With r items released, the items r to r + window - 1 may be started, so index r + window
      // is the first one too far.
      if (index >= released + TScanAhead<std::size_t, int>::WindowFor(jobs)) beyond = true;
      result = index;
    });
    for (std::size_t i = 0; i < 500; ++i) {
      EXPECT_EQ(scans.Take(i), i);
      ++released; // before Release, so that no worker can see the slot free first
      scans.Release(i);
    }
    EXPECT_FALSE(beyond);
  }
}

TEST(ScanAhead, ThreadsDoingItemsNeverOutnumberTheJobs) {
  for (const unsigned jobs : {2u, 3u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    std::mutex mutex;
    std::set<std::thread::id> threads;
    TScanAhead<int, int> scans(300, jobs, [&](std::size_t, int&, int&) {
      const std::lock_guard lock(mutex);
      // The calling thread is recorded too when it does an item. With 3 jobs the set may hold
      // three ids, the taker's included.
      threads.insert(std::this_thread::get_id());
    });
    for (std::size_t i = 0; i < 300; ++i) {
      scans.Take(i);
      scans.Release(i);
    }
    EXPECT_LE(threads.size(), jobs);
  }
}

TEST(ScanAhead, EachThreadWorksWithAScratchOfItsOwn) {
  struct TScratch {
    std::thread::id Owner;
    int Items = 0;
  };
  for (const unsigned jobs : {1u, 2u, 4u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    std::atomic<int> items = 0;
    std::atomic<bool> shared = false;
    TScanAhead<int, TScratch> scans(300, jobs, [&](std::size_t index, int& result, TScratch& scratch) {
      // The first item done with a scratch ties it to the current thread; a different thread that
      // met the same scratch later would set shared.
      if (scratch.Items++ == 0) scratch.Owner = std::this_thread::get_id();
      if (scratch.Owner != std::this_thread::get_id()) shared = true;
      if (index % 7 == 0) std::this_thread::yield();
      // The count includes the current item, so a result below 1 would mean that the work had not
      // filled it in.
      result = scratch.Items;
      ++items;
    });
    for (std::size_t i = 0; i < 300; ++i) {
      EXPECT_GE(scans.Take(i), 1);
      scans.Release(i);
    }
    EXPECT_EQ(items, 300);
    EXPECT_FALSE(shared);
  }
}

TEST(ScanAhead, TheTakerWorksOnAnotherItemWhileItsOwnIsBusy) {
  // Item 0 finishes only once item 1 is done, and with two jobs the one other thread is busy
  // with one of them: the taker must do the other.
  std::mutex mutex;
  std::condition_variable itemOneDone;
  bool oneDone = false;
  std::set<std::thread::id> threads;
  TScanAhead<int, int> scans(2, 2, [&](std::size_t index, int& waitedInVain, int&) {
    std::unique_lock lock(mutex);
    threads.insert(std::this_thread::get_id());
    if (index == 1) {
      oneDone = true;
      itemOneDone.notify_all();
    } else {
      // The wait gives up the mutex, which lets the other thread enter with item 1. The result
      // stays 0 if item 1 was done in time and becomes 1 after ten seconds in vain.
      waitedInVain = !itemOneDone.wait_for(lock, std::chrono::seconds(10), [&] { return oneDone; });
    }
  });
  EXPECT_EQ(scans.Take(0), 0);
  scans.Release(0);
  scans.Take(1);
  EXPECT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
}

TEST(ScanAhead, AThreadDoneEarlyGoesOnWhileALargeItemIsWorkedOn) {
  // Item 0 is large: it lasts until the other thread has done several items after it, more
  // than one for each job.
  constexpr std::size_t ahead = 5;
  // Item 0 is not released while it runs, so item 5 can start only if the window from item 0
  // covers six items or more. With a smaller window the wait below could not succeed.
  static_assert(ahead < TScanAhead<int, int>::WindowFor(2));
  std::mutex mutex;
  std::condition_variable itemDone;
  std::size_t done = 0;
  TScanAhead<int, int> scans(ahead + 1, 2, [&](std::size_t index, int& waitedInVain, int&) {
    std::unique_lock lock(mutex);
    if (index == 0) {
      // Whichever thread has item 0, the other must do items 1 to 5 one after the other before
      // this wait ends.
      waitedInVain = !itemDone.wait_for(lock, std::chrono::seconds(10), [&] { return done == ahead; });
    } else {
      ++done;
      itemDone.notify_all();
    }
  });
  // The remaining items are neither taken nor released; the destructor has to cope with that.
  EXPECT_EQ(scans.Take(0), 0);
}

TEST(ScanAhead, WorkersThatAFullWindowSentToSleepAreWokenToGoOn) {
  // The taker is slow at first, so the workers fill the window and sleep; then it takes the
  // rest at once, and the workers must be woken to do them: otherwise the taker does them all.
  // An item lasts a millisecond, the shortest sleep that Windows does not round down to none.
  constexpr unsigned jobs = 4;
  constexpr std::size_t window = TScanAhead<std::thread::id, int>::WindowFor(jobs), count = 8 * window;
  TScanAhead<std::thread::id, int> scans(count, jobs, [](std::size_t, std::thread::id& doneBy, int&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    doneBy = std::this_thread::get_id();
  });
  std::size_t doneByWorkersAfterTheSlowStart = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i < window) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    // During the slow start at most window items are released, so no item from 2 * window on can
    // have been started by then. One of those done by another thread shows that a worker went on
    // afterwards.
    if (scans.Take(i) != std::this_thread::get_id() && i >= 2 * window) ++doneByWorkersAfterTheSlowStart;
    scans.Release(i);
  }
  EXPECT_GT(doneByWorkersAfterTheSlowStart, 0u);
}

TEST(ScanAhead, OneJobWorksOnTheCallingThreadWhenAnItemIsTaken) {
  std::size_t calls = 0;
  std::thread::id worker;
  TScanAhead<int, int> scans(3, 1, [&](std::size_t, int&, int&) {
    ++calls;
    worker = std::this_thread::get_id();
  });
  // With one job the constructor does no work: the first item is done inside Take, and the count
  // of 1 below shows that Take did not run ahead.
  EXPECT_EQ(calls, 0u);
  scans.Take(0);
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(worker, std::this_thread::get_id());
}

TEST(ScanAhead, DroppingItEarlyStopsTheWorkers) {
  std::atomic<std::size_t> calls = 0;
  {
    // The inner scope ends with nearly all items undone, so the destructor must stop the workers
    // rather than let them finish. The counter lives outside it to be read afterwards.
    TScanAhead<int, int> scans(100000, 3, [&](std::size_t, int&, int&) { ++calls; });
    scans.Take(0);
    scans.Release(0);
    scans.Take(1);
  }
  // Item 1 is held, so no worker got past the window from it.
  EXPECT_LE(calls.load(), (1 + TScanAhead<int, int>::WindowFor(3)));
}

TEST(ScanAhead, WhatTheWorkRaisesComesOutWhereItsItemIsTaken) {
  for (const unsigned jobs : {1u, 2u, 4u}) {
    SCOPED_TRACE(jobs);
    TScanAhead<std::size_t, int> scans(10, jobs, [](std::size_t index, std::size_t& result, int&) {
      // Two different types are raised to check that the original exception reaches Take, not a
      // general replacement.
      if (index == 3) throw std::bad_alloc();
      if (index == 5) throw std::runtime_error("five");
      result = index;
    });
    for (std::size_t i = 0; i < 10; ++i) {
      if (i == 3) {
        EXPECT_THROW(scans.Take(i), std::bad_alloc);
      } else if (i == 5) {
        EXPECT_THROW(scans.Take(i), std::runtime_error);
      } else {
        EXPECT_EQ(scans.Take(i), i);
      }
      // An item whose Take raised is released like the others, and the items after it still have
      // to come out in order.
      scans.Release(i);
    }
  }
}

TEST(ScanAhead, AThreadThatCannotStartLeavesTheWorkToThoseStarted) {
  struct Case {
    const char* name;
    int failingStart; // 0 for the first thread, which weighs the items
  };
  const Case cases[] = {{"the first: the calling thread alone", 0}, {"the third", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int starts = 0;
    const TThreadStarter failingStarter = [&](std::function<void()> body) {
      // The old value of starts is compared, so with failingStart 2 the starts numbered 0 and 1
      // succeed and the third raises. This error code is the one std::thread gives when the system
      // cannot start a thread.
      if (starts++ >= c.failingStart) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(body));
    };
    TScanAhead<std::size_t, int> scans(
        100, 6,
        [&](std::size_t index, std::size_t& result, int&) {
          const std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
          result = index;
        },
        [](std::size_t) -> std::uint64_t { return 1; }, 10, failingStarter);
    // One more than the successful starts: after the first failure no other start is tried,
    // although six jobs were asked for.
    EXPECT_EQ(starts, c.failingStart + 1);
    for (std::size_t i = 0; i < 100; ++i) {
      EXPECT_EQ(scans.Take(i), i);
      scans.Release(i);
    }
    const std::lock_guard lock(mutex);
    // The threads that did start plus the calling thread, so at most 1 in the first case and 3 in
    // the second.
    EXPECT_LE(threads.size(), static_cast<std::size_t>(c.failingStart + 1));
    // Beside workers, the calling thread may find every item done when it takes it.
    if (c.failingStart == 0) {
      EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
    }
  }
}

TEST(ScanAhead, AnotherFailureToStartAThreadStopsThoseStartedAndRaises) {
  std::atomic<int> started = 0, ended = 0;
  const TThreadStarter failingStarter = [&](std::function<void()> body) {
    // Unlike the system_error in the test above, this failure must not be swallowed. It hits the
    // third start, when two threads are already running.
    if (started == 2) throw std::bad_alloc();
    ++started;
    // The wrapper counts a thread as ended only after its whole body has returned.
    return std::thread([body = std::move(body), &ended] {
      body();
      ++ended;
    });
  };
  // An object whose constructor raises gets no destructor call, so the constructor has to join its
  // threads itself; destroying a std::thread that is still joinable would end the program.
  EXPECT_THROW((TScanAhead<int, int>(
                   100, 6, [](std::size_t, int&, int&) {}, nullptr, TScanAhead<int, int>::NoLimit, failingStarter)),
               std::bad_alloc);
  // Joined before the constructor raised: nothing works on after it.
  EXPECT_EQ(ended.load(), 2);
}

TEST(ScanAhead, TheTakerGoesOnInOrderWhileTheItemsAreWeighed) {
  // The weighing lasts until the taker has done four items: it must do them itself, in order.
  std::mutex mutex;
  std::condition_variable itemDone;
  std::vector<std::size_t> doneByTaker;
  bool weighedInVain = false;
  const std::thread::id taker = std::this_thread::get_id();
  TScanAhead<int, int> scans(
      8, 2,
      [&](std::size_t index, int&, int&) {
        const std::lock_guard lock(mutex);
        if (std::this_thread::get_id() == taker) doneByTaker.push_back(index);
        itemDone.notify_all();
      },
      [&](std::size_t index) -> std::uint64_t {
        std::unique_lock lock(mutex);
        // The wait gives up the mutex, so the work can still record items. If the taker needed the
        // weights first, neither side could go on and the flag would be set after ten seconds.
        if (index == 0)
          weighedInVain = !itemDone.wait_for(lock, std::chrono::seconds(10), [&] { return doneByTaker.size() >= 4; });
        return 1;
      },
      100);
  for (std::size_t i = 0; i < 8; ++i) {
    scans.Take(i);
    scans.Release(i);
  }
  // The weights add up to 8 against a limit of 100, so the limit holds nothing back in this test.
  const std::lock_guard lock(mutex);
  EXPECT_FALSE(weighedInVain);
  ASSERT_GE(doneByTaker.size(), 4u);
  // Only the first four items are certain to be the taker's; once the weighing goes on, the other
  // thread may do some of the rest.
  EXPECT_EQ(std::vector<std::size_t>(doneByTaker.begin(), doneByTaker.begin() + 4),
            (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(ScanAhead, OneJobWeighsNothing) {
  std::size_t weighed = 0;
  TScanAhead<int, int> scans(
      5, 1, [](std::size_t, int&, int&) {}, [&](std::size_t) -> std::uint64_t { return ++weighed; }, 1);
  for (std::size_t i = 0; i < 5; ++i) {
    scans.Take(i);
    scans.Release(i);
  }
  EXPECT_EQ(weighed, 0u);
}

TEST(ScanAhead, ItemsStartedAndNotReleasedWeighNoMoreThanAllowedUnlessAlone) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> weights;
    std::uint64_t allowed;
  };
  // With light items three may be in flight, 30 of 35, and a fourth would make 40. In the mixed
  // case 5 and 40 together make 45, over the limit of 40, so the second item waits for the first
  // to be released; it then fits exactly, and the next item, of weight 1, must wait in turn.
  const Case cases[] = {
      {"light items, many at once", std::vector<std::uint64_t>(200, 10), 35},
      {"every item heavier than allowed goes alone", std::vector<std::uint64_t>(50, 100), 35},
      {"mixed", {5, 40, 1, 1, 30, 2, 50, 3, 3, 3, 20, 20, 20, 1, 60, 1, 1, 1}, 40},
  };
  for (const Case& c : cases) {
    for (const unsigned jobs : {2u, 8u}) {
      for (const bool known : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs) +
                     (known ? ", weights known" : ", weighed by the scan"));
        std::mutex mutex;
        std::uint64_t inFlight = 0, mostInFlight = 0;
        std::size_t released = 0, itemsInFlight = 0;
        bool exceeded = false;
        const auto work = [&](std::size_t index, int&, int&) {
          {
            const std::lock_guard lock(mutex);
            inFlight += c.weights[index];
            ++itemsInFlight;
            // An item heavier than the limit is allowed when nothing else is in flight; otherwise
            // it could not be done at all.
            if (inFlight > c.allowed && itemsInFlight > 1) exceeded = true;
            mostInFlight = std::max(mostInFlight, inFlight);
          }
          // Outside the lock, so that items really overlap and a breach of the limit has time to
          // show.
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
        // The optional lets either constructor build the queue in place: one takes the finished
        // list of weights, the other a function that weighs an item.
        std::optional<TScanAhead<int, int>> scans;
        if (known) scans.emplace(c.weights.size(), jobs, work, c.weights, c.allowed);
        else scans.emplace(c.weights.size(), jobs, work, [&](std::size_t index) { return c.weights[index]; }, c.allowed);
        for (std::size_t i = 0; i < c.weights.size(); ++i) {
          scans->Take(i);
          {
            const std::lock_guard lock(mutex);
            // An item counts from its start until its release, not just while its work runs. It is
            // subtracted before Release, because a worker let in by Release could otherwise add
            // its weight first and look like a breach.
            inFlight -= c.weights[i];
            --itemsInFlight;
            released = i + 1;
          }
          scans->Release(i);
        }
        EXPECT_EQ(released, c.weights.size());
        EXPECT_FALSE(exceeded) << "at most " << mostInFlight;
      }
    }
  }
}

TEST(ScanAhead, KnownWeightsMustBeOneForEachItem) {
  // Two weights for three items: the constructor must refuse them before any item is looked up in
  // the list.
  EXPECT_THROW((TScanAhead<int, int>(3, 2, [](std::size_t, int&, int&) {}, std::vector<std::uint64_t>(2, 1), 10)),
               std::invalid_argument);
}

TEST(ScanAhead, AnItemThatCannotBeWeighedGoesAlone) {
  for (const unsigned jobs : {2u, 4u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const std::set<std::size_t> unweighable = {7, 20};
    std::mutex mutex;
    std::size_t itemsInFlight = 0;
    bool unweighableInFlight = false, company = false;
    TScanAhead<int, int> scans(
        30, jobs,
        [&](std::size_t index, int&, int&) {
          {
            const std::lock_guard lock(mutex);
            ++itemsInFlight;
            if (unweighable.contains(index)) unweighableInFlight = true;
            // The flag is set before this test, so both orders are caught: an unweighable item
            // that joins others, and another item that joins an unweighable one. If item 7 starts
            // while item 6 is at work, the count is 2 and company is set.
            if (unweighableInFlight && itemsInFlight > 1) company = true;
          }
          std::this_thread::yield();
          const std::lock_guard lock(mutex);
          // Here an item counts only while its work runs, so it is taken off at the end of the
          // work and not at its release.
          --itemsInFlight;
          if (unweighable.contains(index)) unweighableInFlight = false;
        },
        [&](std::size_t index) -> std::uint64_t {
          // The failure to weigh must not reach the caller: Take is called for items 7 and 20 like
          // for the rest, and an exception from it would fail the test.
          if (unweighable.contains(index)) throw std::runtime_error("cannot weigh");
          return 10;
        },
        35);
    for (std::size_t i = 0; i < 30; ++i) {
      scans.Take(i);
      scans.Release(i);
    }
    EXPECT_FALSE(company);
  }
}

// ForEachPiece: every item is done once, in pieces of at most the size asked, whatever the jobs;
// a thread that cannot start leaves its share to the others, and a piece that raises stops the
// pass and raises on the calling thread once every thread is done.
TEST(ForEachPiece, DoesEveryItemOnceInPiecesOfAtMostTheSize) {
  for (const unsigned jobs : {1u, 2u, 5u}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", items " + std::to_string(count));
      // Sized at once, because atomics can be neither copied nor moved; in C++20 they start at
      // zero.
      std::vector<std::atomic<int>> done(count);
      std::atomic<bool> tooLong = false;
      ForEachPiece(count, 8, jobs, [&](std::size_t begin, std::size_t end) {
        // An empty piece is wrong as well, so with no items even a call for the range 0 to 0 would
        // be noticed.
        if (end <= begin || end - begin > 8) tooLong = true;
        for (std::size_t i = begin; i < end; ++i) ++done[i];
      });
      EXPECT_FALSE(tooLong);
      // The count must be exactly 1: 0 would be an item left out, 2 an item handed to two pieces.
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(done[i], 1) << "item " << i;
    }
  }
}

TEST(ForEachPiece, AThreadThatCannotStartLeavesItsShareToTheOthers) {
  for (const int failingStart : {0, 1}) {
    SCOPED_TRACE("start " + std::to_string(failingStart) + " fails");
    int starts = 0;
    const TThreadStarter failingStarter = [&](std::function<void()> body) {
      // With failingStart 0 no thread starts and the calling thread is left with all 25 pieces;
      // with 1, a single thread shares them.
      if (starts++ >= failingStart)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(body));
    };
    std::vector<std::atomic<int>> done(100);
    ForEachPiece(
        100, 4, 4, [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) ++done[i];
        },
        failingStarter);
    // As with TScanAhead, the first failed start is also the last one tried.
    EXPECT_EQ(starts, failingStart + 1);
    for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(done[i], 1) << "item " << i;
  }
}

TEST(ForEachPiece, WhatAPieceRaisesStopsThePassAndComesOut) {
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    constexpr std::size_t Count = 2000;
    std::atomic<std::size_t> pieces = 0;
    const auto pass = [&] {
      ForEachPiece(Count, 1, jobs, [&](std::size_t begin, std::size_t) {
        ++pieces;
        if (begin == 10) throw std::runtime_error("piece 10");
        // Slows the other pieces down, so that the threads cannot run through all 2000 before the
        // failure of piece 10 is noticed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      });
    };
    EXPECT_THROW(pass(), std::runtime_error);
    // Unstopped, the pass would take every piece.
    EXPECT_LT(pieces, Count / 2);
  }
}

TEST(ForEachPiece, AnotherFailureToStartAThreadJoinsThoseStartedAndRaises) {
  std::atomic<bool> refused = false;
  int starts = 0;
  const TThreadStarter failingStarter = [&](std::function<void()> body) {
    if (starts++ == 1) {
      // Set before raising: the thread already started spins on this flag inside its piece, and
      // joining it would otherwise take forever.
      refused = true;
      throw std::bad_alloc();
    }
    return std::thread(std::move(body));
  };
  std::atomic<std::size_t> done = 0;
  // The thread started first is on its piece when the second start fails, and stops after it.
  EXPECT_THROW(ForEachPiece(
                   1000, 1, 4,
                   [&](std::size_t, std::size_t) {
                     while (!refused) std::this_thread::yield();
                     // At a millisecond or more for each piece, one thread would need at least a
                     // second for all 1000, so a pass that was not stopped would show in the
                     // count.
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     ++done;
                   },
                   failingStarter),
               std::bad_alloc);
  // Read once the pass has raised, when the started thread has been joined and the count no longer
  // changes.
  EXPECT_LT(done, 1000u);
}

} // namespace
