#include "app/HalvaneApplication.h"

#include "HalvaneResources.h"
#include "app/MainComponent.h"
#include "app/core/DocumentTypeRegistration.h"
#include "app/core/ProcessServices.h"
#include "controls/MessageBoxes.h"
#include "device/DeviceController.h"
#include "device/DeviceVoiceTable.h"
#include "device/MIDIController.h"
#include "platform/InstanceChannel.h"
#include "release/model/ReleaseManager.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"
#include "voice/model/VoiceManager.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include <cstdio>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
std::vector<juce::uint8> embedded (const char* resourceName)
{
    int size = 0;
    const auto* data = reinterpret_cast<const juce::uint8*> (HalvaneResources::getNamedResource (resourceName, size));
    return data == nullptr ? std::vector<juce::uint8>() : std::vector<juce::uint8> (data, data + size);
}

// Stays on screen at least one second; a click does not remove it earlier.
class Splash : public juce::SplashScreen
{
public:
    Splash (const juce::Image& image) : juce::SplashScreen ("Welcome to my app!", image, true) {}
};
} // namespace

HalvaneApplication::HalvaneApplication() = default;

juce::File HalvaneApplication::instanceChannelFile()
{
    return juce::File (AppFolders::get().ApplicationFolder).getChildFile ("instance").getChildFile ("channel");
}

bool HalvaneApplication::claimInstance()
{
    const auto channelFile = instanceChannelFile();
    juce::String message;
    // A copy that is still starting listens within moments; one that is ending
    // frees the lock, and this copy runs instead.
    const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
    for (;;)
    {
        instanceChannel = std::make_unique<InstanceChannel> (channelFile, [] (const juce::String& m) {
            juce::MessageManager::callAsync ([m] { juce::MessageManager::getInstance()->deliverBroadcastMessage (m); });
        });
        if (! instanceChannel->isHeldElsewhere())
        {
            if (! instanceChannel->isListening())
                juce::Logger::writeToLog ("Halvane: cannot listen for open requests at " + channelFile.getFullPathName());
            return true;
        }
        instanceChannel.reset();

        if (message.isEmpty())
        {
            const auto args = getCommandLineParameterArray();
            juce::String path;
            if (! args.isEmpty() && args[0].isNotEmpty())
                path = juce::File::getCurrentWorkingDirectory().getChildFile (args[0].unquoted()).getFullPathName().quoted();
            message = getApplicationName() + "/" + path;
        }
        if (InstanceChannel::send (channelFile, message))
            return false;
        if (juce::Time::getMillisecondCounter() > giveUp)
        {
            std::fprintf (stderr, "Halvane: another copy is running for this user but does not answer.\n");
            setApplicationReturnValue (1);
            return false;
        }
        juce::Thread::sleep (100);
    }
}

void HalvaneApplication::initialise (const juce::String& commandLine)
{
    // A second copy hands its command line to the running one and ends.
    if (! claimInstance())
    {
        quit();
        return;
    }
    initialised = true;

    // 1. Languages first: from here on every text can be translated.
    LanguageManager::getInstance();
    connectProcessServices();

    // 2. The splash stays while the rest starts.
    auto* splash = new Splash (juce::ImageCache::getFromMemory (HalvaneResources::splash_png,
                                                                HalvaneResources::splash_pngSize));
    splashScreen = splash;

    // 3. Effect definitions.
    {
        const auto text = embedded ("effects_txt");
        const auto lines = splitTextLines (reinterpret_cast<const char*> (text.data()), text.size());
        loadEffectParameterTable (getVoiceParameterDefinitions()->effectTable, lines);
    }

    // 4. The built-in voice list; a table that does not parse leaves the list as it was.
    DeviceVoiceTable::getInstance()->load (embedded ("VoiceTable_bin"), embedded ("VoiceTable_Name_EN_bin"),
                                           embedded ("VoiceTable_Name_CH_bin"), {}, {});

    // 5.-7. The device link, the current voice and the release state.
    MIDIController::getInstance();
    DeviceController::getInstance();
    getCurrentVoice();
    ReleaseManager::getInstance();

    // 8. Folder settings.
    loadSettings();

    // 9. The main window.
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), commandLine);

    // 10. The splash goes once it has been shown for a second.
    splash->toFront (false);
    splash->deleteAfterDelay (juce::RelativeTime::seconds (1.0), false);
}

void HalvaneApplication::systemRequestedQuit()
{
    askToQuit (mainWindow != nullptr ? mainWindow->getMainComponent() : nullptr, [] { quit(); });
}

void HalvaneApplication::askToQuit (const MainComponent* content, std::function<void()> quit)
{
    if (content == nullptr || ! content->hasUnsavedWork())
    {
        quit();
        return;
    }
    auto* lm = LanguageManager::getInstance();
    // Every page counts, so the question says which documents it is about.
    const auto message = lm->translate ("File_Not_Save") + "\n\n" + lm->translate ("Quit_Unsaved_Documents") + "\n"
                         + content->unsavedDocuments().joinIntoString ("\n");
    showConfirmBox (lm->translate ("Confirm"), message, lm->translate ("YES"),
                    lm->translate ("NO"), [quit] (int result) {
                        if (result == 1)
                            quit();
                    });
}

void HalvaneApplication::shutdown()
{
    // A second copy started nothing.
    if (! initialised)
        return;
    // Quitting within the splash's second: it would outlive the framework.
    delete splashScreen.getComponent();
    instanceChannel.reset();
    auto window = std::move (mainWindow);
    window.reset();
}

HalvaneApplication::~HalvaneApplication()
{
    // A second copy never started anything and must not write the settings.
    if (! initialised)
        return;

    saveSettings();
    releaseProcessServices();
    mainWindow.reset();
}

HalvaneApplication::MainWindow::MainWindow (const juce::String& name, const juce::String& commandLine)
    : juce::DocumentWindow (name,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (
                                juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::maximiseButton
                                | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setResizable (false, false);

    // Plain starts register the document types; a start with a file never does.
    if (commandLine.isEmpty())
    {
        const auto editor = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        registerDocumentTypes (*openUserRegistry(), editor);
    }

    juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().setAsCurrentWorkingDirectory();

    setContentOwned (new MainComponent(), true);
    getMainComponent()->openFile (commandLine);

    centreWithSize (getWidth(), getHeight());
    setVisible (true);

    tooltipWindow = std::make_unique<juce::TooltipWindow>();
    tooltipWindow->setOpaque (false);
}

HalvaneApplication::MainWindow::~MainWindow()
{
    tooltipWindow.reset();
    clearContentComponent();
}

void HalvaneApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

MainComponent* HalvaneApplication::MainWindow::getMainComponent() const
{
    return dynamic_cast<MainComponent*> (getContentComponent());
}
