// The locks that threads hand work through: a held mutex is not taken again, a wait lets the
// mutex go and has it again when woken, and a wake-up reaches one waiter or all of them.
#include "Locks.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(LocksTest, AHeldMutexIsNotTakenAgain) {
  TMutex mutex;
  ASSERT_TRUE(mutex.try_lock());
  bool taken = true;
  std::thread other([&] { taken = mutex.try_lock(); });
  other.join();
  EXPECT_FALSE(taken);
  mutex.unlock();
  std::thread again([&] {
    taken = mutex.try_lock();
    if (taken) mutex.unlock();
  });
  again.join();
  EXPECT_TRUE(taken);
}

// Items pass one at a time from a producer to a consumer through one slot, each side waiting
// for the other: every item arrives, in order.
TEST(LocksTest, ItemsHandedThroughOneSlotAllArriveInOrder) {
  TMutex mutex;
  TConditionVariable filled, emptied;
  constexpr int Items = 20000;
  int slot = -1;
  std::thread producer([&] {
    for (int i = 0; i < Items; ++i) {
      std::unique_lock lock(mutex);
      emptied.wait(lock, [&] { return slot < 0; });
      slot = i;
      filled.notify_one();
    }
  });
  std::vector<int> received;
  for (int i = 0; i < Items; ++i) {
    std::unique_lock lock(mutex);
    filled.wait(lock, [&] { return slot >= 0; });
    received.push_back(std::exchange(slot, -1));
    emptied.notify_one();
  }
  producer.join();
  ASSERT_EQ(received.size(), static_cast<std::size_t>(Items));
  for (int i = 0; i < Items; ++i) ASSERT_EQ(received[static_cast<std::size_t>(i)], i);
}

TEST(LocksTest, NotifyAllWakesEveryWaiter) {
  TMutex mutex;
  TConditionVariable changed;
  bool go = false;
  int waiting = 0, woken = 0;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      std::unique_lock lock(mutex);
      ++waiting;
      changed.notify_all();
      changed.wait(lock, [&] { return go; });
      ++woken;
    });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return waiting == 4; });
    go = true;
  }
  changed.notify_all();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, 4);
}

} // namespace
