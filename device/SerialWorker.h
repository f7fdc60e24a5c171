#pragma once
// One thread that runs jobs one after another. Its end waits for the running
// job however long it takes; jobs end by their own flags. (A juce::ThreadPool
// kills a thread that has not stopped within half a second when it goes; on a
// loaded machine that can be a thread that has not even started yet, which
// then runs on freed memory.)
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SerialWorker
{
public:
    SerialWorker();
    // Drops the jobs that have not started and waits for the running one.
    // Never from a job.
    ~SerialWorker();

    // Any thread, a job included.
    void addJob (std::function<void()> job);
    // Waits until no job runs or waits. Never from a job.
    void waitUntilIdle();

private:
    void run();

    std::mutex lock;
    std::condition_variable wake; // a job came, or the end
    std::condition_variable idle; // the last job ended
    std::deque<std::function<void()>> jobs;
    bool busy = false;
    bool quitting = false;
    std::thread thread; // last: starts once the rest exists
};
