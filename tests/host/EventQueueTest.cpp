/*
 * Checks the ordering rules of a task queue and a listener bus whose callbacks may change the
 * queue or bus that is running them. Work posted during a drain waits for the next drain. A
 * listener added during a dispatch waits for the next dispatch, while one removed before its turn
 * is skipped at once. The queue is also filled from four threads while the test thread drains it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/EventBus.h"
#include "host/GLThreadQueue.h"

namespace host {
namespace {

TEST(GLThreadQueueTest, RunsInPostingOrderAndDefersWhatIsPostedWhileDraining) {
    GLThreadQueue queue;
    std::vector<int> ran;
    // i is captured by value because the tasks run after the loop variable is gone.
    for (int i = 0; i < 5; ++i) queue.Post([&ran, i] { ran.push_back(i); });
    queue.Post([&] { queue.Post([&ran] { ran.push_back(99); }); });
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(queue.Pending(), 1u);
    queue.Drain();
    EXPECT_EQ(ran.back(), 99);
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(GLThreadQueueTest, KeepsEachThreadsOrderUnderContention) {
    GLThreadQueue queue;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) queue.Post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    // Drain while the workers post, as the GL thread would between frames.
    for (int round = 0; round < 50; ++round) queue.Drain();
    for (std::thread& thread : threads) thread.join();
    // Tasks posted after the last of the 50 rounds are still queued. This drain has to follow the
    // joins, when no more posts can arrive.
    queue.Drain();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST(EventBusTest, DispatchesByNameAndSurvivesChangesDuringDispatch) {
    EventBus bus;
    std::vector<std::string> calls;
    // Assigned after the first listener is registered; that listener captures it by reference and
    // so reads the real ID at dispatch.
    EventBus::ListenerId second = 0;
    bus.AddListener("suspend", [&] {
        calls.push_back("first");
        bus.RemoveListener(second);
        bus.AddListener("suspend", [&] { calls.push_back("late"); });
    });
    second = bus.AddListener("suspend", [&] { calls.push_back("second"); });
    bus.AddListener("resume", [&] { calls.push_back("resume"); });

    bus.Dispatch("suspend");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << "removed before its turn; added ones wait";
    EXPECT_EQ(bus.ListenerCount("suspend"), 2u);
    calls.clear();
    bus.Dispatch("resume");
    bus.Dispatch("other");
    EXPECT_EQ(calls, (std::vector<std::string>{"resume"}));
}

}  // namespace
}  // namespace host
