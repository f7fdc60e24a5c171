/*
 * Checks the serial worker's contract: jobs run one at a time in the order added, waitUntilIdle
 * also covers jobs added by a running job, a throwing job does not stop later ones, and
 * destruction waits for the running job but drops those still queued.
 */
#include "device/SerialWorker.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

namespace
{
TEST (SerialWorker, RunsJobsOneAtATimeInTheOrderTheyCame)
{
    std::vector<int> order; // written only by the jobs
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    SerialWorker worker;
    for (int i = 0; i < 40; ++i)
        worker.addJob ([&, i]
        {
            // fetch_add returns the previous count, so anything above zero means another job was
            // still inside.
            if (inside.fetch_add (1) > 0)
                overlapped = true;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
            order.push_back (i);
            inside.fetch_sub (1);
        });
    worker.waitUntilIdle();
    EXPECT_FALSE (overlapped);
    ASSERT_EQ (order.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (order[(std::size_t) i], i);
}

// A thread pool gives up on a thread after half a second and kills it; the
// worker's end waits for the running job instead, and starts no other.
TEST (SerialWorker, ItsEndWaitsForTheRunningJobHoweverLongAndDropsTheRest)
{
    std::promise<void> started;
    std::atomic<bool> finished { false }, laterRan { false };
    {
        SerialWorker worker;
        worker.addJob ([&]
        {
            started.set_value();
            std::this_thread::sleep_for (std::chrono::milliseconds (700));
            finished = true;
        });
        worker.addJob ([&] { laterRan = true; });
        // Waiting for the first job to start makes the destructor run while it sleeps 700 ms,
        // longer than the half second named above.
        started.get_future().wait();
    }
    EXPECT_TRUE (finished);
    EXPECT_FALSE (laterRan);
}

TEST (SerialWorker, AJobMayAddTheNextAndWaitingCoversBoth)
{
    std::atomic<int> runs { 0 };
    SerialWorker worker;
    worker.addJob ([&]
    {
        ++runs;
        worker.addJob ([&]
        {
            // The sleep makes an early return from waitUntilIdle show up as a count of one.
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            ++runs;
        });
    });
    worker.waitUntilIdle();
    EXPECT_EQ (runs, 2);
}

TEST (SerialWorker, AThrowingJobDoesNotStopTheNext)
{
    std::atomic<bool> nextRan { false };
    SerialWorker worker;
    worker.addJob ([] { throw std::runtime_error ("job failed"); });
    worker.addJob ([&] { nextRan = true; });
    worker.waitUntilIdle();
    EXPECT_TRUE (nextRan);
}
} // namespace
