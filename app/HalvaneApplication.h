#pragma once
// The application object: start-up, the main window, the quit question and
// the ordered shutdown of the process-wide objects. Message thread only.
#include "app/ApplicationDelegate.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MainComponent;
class InstanceChannel;

class HalvaneApplication : public juce::JUCEApplication, public ApplicationDelegate
{
public:
    HalvaneApplication();
    ~HalvaneApplication() override;

    const juce::String getApplicationName() override { return "Halvane"; }
    const juce::String getApplicationVersion() override { return "2.2.29"; }
    bool moreThanOneInstanceAllowed() override { return false; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void shutdown() override;

    juce::DocumentWindow* getMainComponentHolder() override { return mainWindow.get(); }

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, const juce::String& commandLine);
        ~MainWindow() override;
        void closeButtonPressed() override;
        MainComponent* getMainComponent() const;

    private:
        std::unique_ptr<juce::TooltipWindow> tooltipWindow;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    // The socket through which a second copy hands over its command line.
    static juce::File instanceChannelFile();

private:
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<InstanceChannel> instanceChannel;
    bool initialised = false;
};
