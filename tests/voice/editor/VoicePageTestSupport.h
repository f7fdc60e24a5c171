#pragma once
// The Voice page as the program runs it: the main component in a window, the
// simulated keyboard on the loopback ports, scripted file dialogs, and an
// answerer for the message boxes. Real windows: the tests skip without a display.
#include "app/MainComponent.h"
#include "controls/ControlTestSupport.h"
#include "controls/MessageBoxes.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "support/ChooserStandIn.h"
#include "support/KeyboardRig.h"
#include "support/TempDir.h"
#include "support/WindowRig.h"
#include "voice/editor/VoiceLayer.h"
#include "voice/model/VoiceModelFixtures.h"
#include "voice/preview/VoiceAudition.h"
#include "voice/sample/VoicePageControls.h"

#include <map>
#include <algorithm>
#include <set>

namespace hvtest
{
// Answers the message boxes that open while it lives. A box asking a
// question gets the button scripted for its message (each script used once),
// stays open while its message is held, and otherwise gets its second button,
// so that a test never hangs on a question it did not expect; a box with only
// an OK button is closed; the progress window is left alone. Every box it
// answered is kept as "title. message".
class BoxAnswerer : private juce::Timer
{
public:
    BoxAnswerer() { startTimer (10); }
    ~BoxAnswerer() override { stopTimer(); }

    void answer (const char* messageKey, const char* buttonKey) { scripts.push_back ({ tr (messageKey), tr (buttonKey) }); }
    void hold (const char* messageKey) { held.add (tr (messageKey)); }
    void release (const char* messageKey) { held.removeString (tr (messageKey)); }
    // Called with the description of each box when it is first met.
    std::function<void (const juce::String&)> onBox;

    bool saw (const juce::String& title, const juce::String& message) const
    {
        return seen.contains (title + ". " + message);
    }
    bool sawKey (const char* titleKey, const char* messageKey) const { return saw (tr (titleKey), tr (messageKey)); }
    // A box open now asking that question.
    bool isAsking (const char* messageKey) const
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
                w != nullptr && w->isVisible() && w->getDescription().endsWith (". " + tr (messageKey)))
                return true;
        return false;
    }

    juce::StringArray seen;

private:
    struct Script
    {
        juce::String message, button;
    };

    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            if (box == nullptr || ! box->isVisible() || wasHandled (box))
                continue;
            const auto captions = alertButtonCaptions (*box);
            if (captions.isEmpty())
                continue;
            const auto description = box->getDescription();
            if (captions.size() == 1)
            {
                met (box, description);
                alertButton (*box, captions[0])->triggerClick();
                continue;
            }
            const auto message = description.fromFirstOccurrenceOf (box->getName() + ". ", false, false);
            if (held.contains (message))
                continue;
            auto button = captions[1];
            for (auto it = scripts.begin(); it != scripts.end(); ++it)
                if (it->message == message)
                {
                    button = it->button;
                    scripts.erase (it);
                    break;
                }
            met (box, description);
            alertButton (*box, button)->triggerClick();
        }
        // Forget boxes that are gone.
        handled.erase (std::remove_if (handled.begin(), handled.end(), [] (const auto& p) { return p == nullptr; }),
                       handled.end());
    }

    // Held as safe pointers: a new box may be given the address of one just deleted.
    bool wasHandled (juce::Component* box) const
    {
        return std::any_of (handled.begin(), handled.end(), [box] (const auto& p) { return p.getComponent() == box; });
    }

    void met (juce::Component* box, const juce::String& description)
    {
        handled.emplace_back (box);
        seen.add (description);
        if (onBox)
            onBox (description);
    }

    std::vector<Script> scripts;
    juce::StringArray held;
    std::vector<juce::Component::SafePointer<juce::Component>> handled;
};

// The component's picture, kept like every test picture.
inline juce::Image keepPicture (juce::Component& c, const char* name)
{
    auto picture = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    keepPicture (picture, name);
    return picture;
}

// The four kinds of voice file.
struct VoiceFileKind
{
    const char* extension;
    bool kit;
    bool variant;
};
inline const VoiceFileKind voiceFileKinds[] = {
    { ".voi", false, false }, { ".vpi", false, true }, { ".kit", true, false }, { ".kpt", true, true }
};

// A small voice or kit of that kind written to dir/name.
inline juce::File writeVoiceFile (const TempDir& dir, const juce::String& name, const VoiceFileKind& kind)
{
    VoiceManager model (kind.kit, kind.variant, true, std::make_shared<VoiceBuffer> (32));
    if (kind.kit)
        voicefix::fillKit (model);
    else
        voicefix::fillVoice (model);
    const auto file = dir.child (name);
    EXPECT_TRUE (model.writeToFile (file.getFullPathName()));
    // Written once more from what was read: a file the editor opens unmodified.
    VoiceManager reread (kind.kit, kind.variant, true, std::make_shared<VoiceBuffer> (32));
    EXPECT_TRUE (reread.openFile (file.getFullPathName()));
    EXPECT_TRUE (reread.writeToFile (file.getFullPathName()));
    return file;
}

inline juce::File writeVoiceFile (const TempDir& dir, const char* extension)
{
    for (const auto& kind : voiceFileKinds)
        if (juce::String (kind.extension) == extension)
            return writeVoiceFile (dir, juce::String ("sound") + extension, kind);
    ADD_FAILURE() << extension;
    return {};
}

// Counts what the audition plays, listening to the current voice while it lives.
struct PlayedNotes : GeneratorDelegate
{
    PlayedNotes() { getCurrentVoice()->addGeneratorDelegate (this); }
    ~PlayedNotes() override { getCurrentVoice()->removeGeneratorDelegate (this); }
    void generatorNoteOn (int, int) override { ++ons; }
    void generatorNoteOff (int) override { ++offs; }
    std::atomic<int> ons { 0 }, offs { 0 };
};

// The create dialog in an overlay over the main component, or null.
inline VoiceCreateWindow* shownCreateDialog (MainComponent& main) { return overlayContent<VoiceCreateWindow> (main); }

class VoicePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "the voice-file worker shows a progress window: needs a display (xvfb-run)";
        savedFolders = folderSettings();
        currentMainPage = 0;
        voicefix::loadBuiltInEffects();
        getCurrentVoice()->resetVoice (false, false, true);
        rig = std::make_unique<KeyboardRig>();
        main = std::make_unique<MainComponent>();
        window = showInMainWindow (*main);
        page = main->getVoicePage();
        voice = getCurrentVoice();
    }

    void TearDown() override
    {
        if (main == nullptr)
            return;
        waitForJob();
        closeAllAlertWindows();
        window.reset();
        main.reset();
        rig.reset();
        shutdownVoiceServices();
        folderSettings() = savedFolders;
        pumpMessages (20);
    }

    // Clicks the button and lets the click (and any question it asks) run.
    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages (30);
    }

    // Until no voice-file job runs, its results are handled and its window is gone.
    bool waitForJob()
    {
        return pumpUntil ([] { return ! VoiceWaitingWindow::isBusy() && ! progressWindowOpen(); }, 10000);
    }

    static bool progressWindowOpen()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
                w != nullptr && w->getName() == tr ("Voice_Open_Voice_Wait_Title"))
                return true;
        return false;
    }

    // The open through the title strip's (or, with no voice open, the front page's) Open button.
    void openThroughDialog (const juce::File& file)
    {
        dialogs.answer (file);
        click (page->isVoiceOpen() ? *page->getOpenButton() : *page->getFrontPage()->getOpenButton());
        waitForJob();
    }

    // A note or other message from the simulated keyboard, delivered.
    void fromKeyboard (const Bytes& message)
    {
        ASSERT_TRUE (rig->keyboard->sendToEditor (message));
        pumpMessages (40);
    }

    bool keyLit (int key) { return page->getSampleArea().getKeyboard().isNotePressed (key); }

    TempDir dir;
    FolderSettings savedFolders;
    std::unique_ptr<KeyboardRig> rig;
    ChooserStandIn dialogs;
    BoxAnswerer boxes;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<juce::DocumentWindow> window;
    VoiceLayer* page = nullptr;
    CurrentVoice* voice = nullptr;
};
} // namespace hvtest
