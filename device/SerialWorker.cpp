/*
 * Runs queued jobs one at a time, in the order added, on a thread of its own. The mutex guards the
 * queue and both flags. The worker holds it at all times except while a job runs. busy and the
 * idle condition let waitUntilIdle see both a waiting job and a running one. The destructor raises
 * quitting, takes the waiting jobs out and joins the thread.
 */
#include "device/SerialWorker.h"
#include <juce_core/juce_core.h>

SerialWorker::SerialWorker() : thread ([this] { run(); }) {}

SerialWorker::~SerialWorker()
{
    // A join from the worker's own thread would wait for itself.
    jassert (std::this_thread::get_id() != thread.get_id());
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> g (lock);
        quitting = true;
        // The dropped jobs are destroyed at the end of the destructor, outside the lock and after
        // the join.
        dropped.swap (jobs);
    }
    wake.notify_all();
    thread.join();
}

void SerialWorker::addJob (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> g (lock);
        // Once the end has begun, new jobs are discarded without running.
        if (quitting)
            return;
        jobs.push_back (std::move (job));
    }
    wake.notify_one();
}

void SerialWorker::waitUntilIdle()
{
    jassert (std::this_thread::get_id() != thread.get_id());
    std::unique_lock<std::mutex> g (lock);
    idle.wait (g, [this] { return ! busy && jobs.empty(); });
}

void SerialWorker::run()
{
    std::unique_lock<std::mutex> g (lock);
    for (;;)
    {
        wake.wait (g, [this] { return quitting || ! jobs.empty(); });
        if (quitting)
            break;
        auto job = std::move (jobs.front());
        jobs.pop_front();
        // Raised before the lock is released, so a waiter never sees an empty queue with nothing
        // marked as running between the pop and the job.
        busy = true;
        g.unlock();
        try
        {
            job();
        }
        catch (...)
        {
            // A job must not throw; the next one still runs.
        }
        job = nullptr; // what it holds goes before the next job
        g.lock();
        busy = false;
        if (jobs.empty())
            idle.notify_all();
    }
    // On quitting, waiters in waitUntilIdle are woken. The queue was emptied by the destructor, so
    // their condition holds.
    busy = false;
    idle.notify_all();
}
