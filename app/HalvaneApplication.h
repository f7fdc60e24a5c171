#pragma once
// The application object: start-up, the main window, the quit question and
// the ordered shutdown of the process-wide objects. Message thread only.
#include "controls/ApplicationDelegate.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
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
    // One copy per user, not per machine: the framework's check takes a lock
    // shared by every user and every HOME, so the instance channel of the
    // user's own folder decides instead (see initialise).
    bool moreThanOneInstanceAllowed() override { return true; }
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

    // The quit question: quits at once without unsaved work, otherwise asks
    // "File_Not_Save", naming the unsaved documents, and quits only on "YES".
    static void askToQuit (const MainComponent* content, std::function<void()> quit);

private:
    // Takes the user's instance channel; false when a running copy took the
    // command line instead and this one is to end.
    bool claimInstance();

    std::unique_ptr<MainWindow> mainWindow;
    juce::Component::SafePointer<juce::Component> splashScreen; // deletes itself after its second
    std::unique_ptr<InstanceChannel> instanceChannel;
    bool initialised = false;
};
