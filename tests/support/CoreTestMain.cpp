// Test entry point of the headless libraries: a message manager without any
// window system, so these tests run on machines without a display.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
struct JuceEnvironment : ::testing::Environment
{
    void SetUp() override { init = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { init.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};
} // namespace

// Tests must never touch the developer's own settings: every run gets a fresh
// HOME, so the application folder lies in a temporary folder.
std::string IsolateHome()
{
    auto pattern = (std::filesystem::temp_directory_path() / "halvane-test-home-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    return pattern;
}

int main (int argc, char** argv)
{
    const auto home = IsolateHome();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
    const int result = RUN_ALL_TESTS();
    if (! home.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
    return result;
}
