// Test entry point of the interface layer. Off-screen component tests run
// without a display; tests that need a real window skip when there is none.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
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

// JUCE installs its X error handlers only for a standalone application; without
// a factory, a window under a bare X server ends the process on the first
// harmless BadAtom.
juce::JUCEApplicationBase* noApplication() { return nullptr; }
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
    juce::JUCEApplicationBase::createInstance = &noApplication;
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
