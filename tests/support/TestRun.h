#pragma once
// What both test entry points share: a message manager for the whole run and a
// private HOME, so tests never touch the developer's own settings.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <unistd.h>

namespace hvtest
{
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
    const int result = RUN_ALL_TESTS();

    if (! home.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
    return result;
}
} // namespace hvtest
