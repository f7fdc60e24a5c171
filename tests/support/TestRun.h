#pragma once
// What both test entry points share: a message manager for the whole run, a
// private HOME, so tests never touch the developer's own settings, and a run
// that fails on a JUCE assertion or on JUCE's leak report at exit, which
// otherwise only print.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <juce_events/juce_events.h>
#include <unistd.h>

namespace hvtest
{
namespace detail
{
inline std::atomic<bool> testsRunning { false };
inline std::atomic<int> assertionsOutsideTests { 0 };
inline std::atomic<int> expectingAssertions { 0 };
inline std::atomic<int> expectedAssertionsSeen { 0 };

// JUCE reports assertions through the current logger (the build defines
// JUCE_LOG_ASSERTIONS); the leak report at exit ends in one as well.
class AssertionLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;
        if (! message.startsWith ("JUCE Assertion failure"))
            return;
        if (expectingAssertions > 0)
            ++expectedAssertionsSeen;
        else if (testsRunning)
            ADD_FAILURE() << message;
        else
            ++assertionsOutsideTests;
    }
};

// Runs after the statics made during the run are gone, and with them the
// leak counters that report at exit.
inline void failOnLateAssertions()
{
    if (assertionsOutsideTests == 0)
        return;
    std::cerr << "hvtest: " << assertionsOutsideTests.load()
              << " JUCE assertion(s) outside the tests (leaked objects or shutdown), see above" << std::endl;
    std::fflush (nullptr);
    std::_Exit (1);
}
} // namespace detail

// For a test that hands JUCE what its own debug checks reject on purpose (a
// message shorter than its status byte says): the JUCE assertions raised while
// it lives are counted instead of failing the test.
class ExpectedJuceAssertions
{
public:
    ExpectedJuceAssertions() : before (detail::expectedAssertionsSeen.load()) { ++detail::expectingAssertions; }
    ~ExpectedJuceAssertions() { --detail::expectingAssertions; }
    int count() const { return detail::expectedAssertionsSeen.load() - before; }

private:
    int before;
};

struct JuceEnvironment : ::testing::Environment
{
    explicit JuceEnvironment (std::function<void()> beforeShutdown) : releaseServices (std::move (beforeShutdown)) {}
    void SetUp() override { init = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override
    {
        if (releaseServices)
            releaseServices();
        init.reset();
    }
    std::function<void()> releaseServices;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};

// releaseServices runs after the last test, while the framework still runs: it
// frees the process-wide objects tests may have created, as the program does at exit.
inline int runAllTests (int argc, char** argv, std::function<void()> releaseServices = {})
{
    // Never deleted: the leak report comes after every other static is gone.
    juce::Logger::setCurrentLogger (new detail::AssertionLogger());
    std::atexit (detail::failOnLateAssertions);

    auto home = (std::filesystem::temp_directory_path() / "halvane-test-home-XXXXXX").string();
    if (::mkdtemp (home.data()) == nullptr)
        home.clear();
    else
    {
        ::setenv ("HOME", home.c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DATA_HOME"); // registration writes into the data folder
    }

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment (std::move (releaseServices)));
    detail::testsRunning = true;
    int result = RUN_ALL_TESTS();
    detail::testsRunning = false;

    if (detail::assertionsOutsideTests > 0)
    {
        std::cerr << "hvtest: JUCE assertion(s) outside the tests, see above" << std::endl;
        result = 1;
    }

    if (! home.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
    return result;
}
} // namespace hvtest
