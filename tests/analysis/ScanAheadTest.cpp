// TScanAhead: results come out in order whatever the number of jobs, the workers never run more
// than their window ahead of the items released, and dropping the queue early stops them.
#include "ScanAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(ScanAhead, ResultsComeOutInOrder) {
  for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{200}}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", items " + std::to_string(count));
      TScanAhead<std::string> scans(count, jobs, [](std::size_t index, std::string& result) {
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
    std::atomic<std::size_t> released = 0;
    std::atomic<bool> beyond = false;
    TScanAhead<std::size_t> scans(500, jobs, [&](std::size_t index, std::size_t& result) {
      if (index >= released + jobs + 1) beyond = true;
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

TEST(ScanAhead, OneJobWorksOnTheCallingThreadWhenAnItemIsTaken) {
  std::size_t calls = 0;
  std::thread::id worker;
  TScanAhead<int> scans(3, 1, [&](std::size_t, int&) {
    ++calls;
    worker = std::this_thread::get_id();
  });
  EXPECT_EQ(calls, 0u);
  scans.Take(0);
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(worker, std::this_thread::get_id());
}

TEST(ScanAhead, DroppingItEarlyStopsTheWorkers) {
  std::atomic<std::size_t> calls = 0;
  {
    TScanAhead<int> scans(100000, 3, [&](std::size_t, int&) { ++calls; });
    scans.Take(0);
    scans.Release(0);
    scans.Take(1);
  }
  // Item 1 is held, so no worker got past the window of four from it.
  EXPECT_LE(calls.load(), 5u);
}

} // namespace
