// Every translated text of the language window, the device dialog, the main
// window's side bar and the message boxes fits where it is drawn, in all eight
// languages: whole, at no less than the smallest size a label shrinks to, and
// without running into its neighbour.
#include "app/MainComponent.h"
#include "arpeggio/ArpLayer.h"
#include "controls/LanguageChangeWindow.h"
#include "controls/MessageBoxes.h"
#include "device/ui/DeviceSelectWindow.h"
#include "release/ui/PackFileListLayer.h"
#include "shared/PageState.h"
#include "style/editor/StyleLayer.h"
#include "support/KeyboardRig.h"
#include "voice/editor/VoiceLayer.h"

#include "ControlTestSupport.h"
#include "TextFitSupport.h"

#include <algorithm>

using namespace hvtest;

namespace
{
// Runs one set of tests once for each language, from parameter 1 up to
// LanguageManager::languageCount, with that language set before each test. Each test builds a
// page: the language window, the device dialog, the main window's side bar, or the message boxes.
// It then changes the texts the page can show and, after each change, runs the whole-and-apart
// checks from TextFitSupport on what is on screen. The message boxes are checked directly instead:
// each box must lie on the screen and each button caption must fit its button. keepPicture saves
// the finished page as a PNG only when a snapshot directory is set.
void expectAllFitAndNoneOverlaps (juce::Component& root, const char* language,
                                  const std::vector<const juce::Component*>& skipped = {})
{
    expectTextsWhole (root, language, skipped);
}

// A picture of the component, kept as name.png in HV_SNAPSHOT_DIR when it is set.
void keepPicture (juce::Component& component, const juce::String& name)
{
    // Without HV_SNAPSHOT_DIR, or with it set to an empty string, no picture is written and the
    // test only checks.
    const char* keep = std::getenv ("HV_SNAPSHOT_DIR");
    if (keep == nullptr || *keep == 0)
        return;
    const auto file = juce::File (keep).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream appends to an existing file, so the old picture is deleted first to
    // leave a single fresh PNG.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (
        component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), out));
}

class TranslatedTextsFit : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The parameter picks the language, and the shared currentMainPage is reset so each test
        // starts on the first page whatever an earlier test chose.
        language.set (GetParam());
        currentMainPage = 0;
    }
    // Parameters start at 1, so the empty name at index 0 of languageNames is never used here.
    const char* languageName() const { return languageNames[GetParam()]; }

    ScopedSkin skin;
    ScopedLanguage language;
};
} // namespace

TEST_P (TranslatedTextsFit, InTheLanguageWindow)
{
    MainComponent parent;
    LanguageChangeWindow window (LanguageManager::getInstance(), "2.2.29");
    parent.addAndMakeVisible (window);
    window.setBounds (parent.getLocalBounds());
    pumpMessages (20); // the window reports the current language once
    expectAllFitAndNoneOverlaps (window, languageName());

    keepPicture (parent, "language_window_" + juce::String (languageName()));

    // Every language's name as the combo box shows it.
    auto& combo = window.getComboBox();
    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        // Setting the item without notification leaves the combo box's listeners out of it; only
        // the shown text changes before the check.
        combo.setSelectedItemIndex (i, juce::dontSendNotification);
        expectAllFitAndNoneOverlaps (window, languageName());
    }
}

TEST_P (TranslatedTextsFit, InTheDeviceDialog)
{
    KeyboardRig rig;
    auto* dialog = new DeviceSelectWindow (nullptr);
    dialog->buildControls();
    CustomDialogComponent overlay (dialog, tr ("Select_MIDI_Device"), true, juce::Justification::centred, false);
    overlay.setVisible (true);
    expectAllFitAndNoneOverlaps (overlay, languageName());

    // Every status the two status lines show, the busy ones with their three dots.
    const char* audioStates[] = { "Connected", "Disconnected", "Connecting", "DEVICE_OPEN_ERROR" };
    const char* midiStates[] = { "Connected", "Disconnected", "Connect_Failed", "Connecting...", "Loading_voice_list...",
                                 "Disconnecting..." };
    // A busy status keeps its dots outside the translation. For example, "Connecting..." becomes
    // tr ("Connecting") + "...", while "Connected" becomes tr ("Connected").
    auto statusText = [] (juce::String key) {
        const auto dots = key.endsWith ("...") ? juce::String ("...") : juce::String();
        return tr (key.upToFirstOccurrenceOf ("...", false, false).toRawUTF8()) + dots;
    };
    for (const auto* key : audioStates)
    {
        dialog->getAudioStatus()->setText (statusText (key), juce::dontSendNotification);
        expectAllFitAndNoneOverlaps (overlay, languageName());
    }
    for (const auto* key : midiStates)
    {
        dialog->getMidiStatus()->setText (statusText (key), juce::dontSendNotification);
        expectAllFitAndNoneOverlaps (overlay, languageName());
    }
    // The failure status is set again so the saved picture shows that line rather than the last
    // busy status.
    dialog->getMidiStatus()->setText (statusText ("Connect_Failed"), juce::dontSendNotification);
    keepPicture (overlay, "device_dialog_" + juce::String (languageName()));
    pumpMessages (20);
}

TEST_P (TranslatedTextsFit, InTheSideBar)
{
    MainComponent main;
    // The pages' own texts are their tests' business.
    const std::vector<const juce::Component*> pages { main.getStylePage(), main.getArpeggioPage(),
                                                      main.getVoicePage(), main.getReleasePage() };
    expectAllFitAndNoneOverlaps (main, languageName(), pages);
    main.setPage (3); // a toggled page button draws its caption too
    expectAllFitAndNoneOverlaps (main, languageName(), pages);
}

TEST_P (TranslatedTextsFit, InTheMessageBoxes)
{
    if (! hasDisplay())
        GTEST_SKIP() << "message boxes need a display (xvfb-run)";
    struct Box
    {
        const char* title;
        juce::String message;
        const char* first;
        const char* second;
    };
    const Box boxes[] = {
        { "Error", tr ("File_Not_Exist"), "OK", nullptr },
        { "Error", tr ("File_Version_Too_High_Hint"), "OK", nullptr },
        { "Error", tr ("Release_Warning_File_Error_Part1") + "/home/someone/Sounds/Grand Piano.voi"
                       + tr ("Release_Warning_File_Error_Part2"), "OK", nullptr },
        { "Error", tr ("Release_Export_Fail_Message"), "OK", nullptr },
        { "Error", tr ("Open_Help_Error"), "OK", nullptr },
        { "", tr ("Release_Export_Success_Message"), "OK", nullptr },
        { "", tr ("Export_Ins_File_Exist_Message"), "OK", "Cancel" },
        { "Confirm", tr ("File_Not_Save"), "YES", "NO" },
        { "Confirm", tr ("Voice_Modified_On_Open_Hint"), "YES", "NO" },
        { "Confirm", tr ("Voice_Table_Downloaded_Failed"), "YES", "NO" },
        { "Confirm", tr ("Voice_Table_Downloaded_Succeed"), "YES", "NO" },
    };
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (const auto& b : boxes)
    {
        // An empty title stays empty instead of going through tr.
        const auto title = *b.title != 0 ? tr (b.title) : juce::String();
        if (b.second == nullptr)
            showWarningBox (title, b.message, false);
        else
            showConfirmBox (title, b.message, tr (b.first), tr (b.second), nullptr);
        // If no alert window opens, the test stops here, because every check below needs the box.
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
        auto* box = openAlertWindow();

        EXPECT_TRUE (screen.contains (box->getScreenBounds())) << languageName() << ": " << b.message;
        // Besides lying on the screen, a box may be at most 1280 pixels wide.
        EXPECT_LE (box->getWidth(), 1280) << languageName() << ": " << b.message;
        int buttons = 0;
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                ++buttons;
                // The caption is measured with the font the look and feel gives for the button's
                // height.
                const auto font = box->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
                EXPECT_LE (font.getStringWidthFloat (button->getButtonText()), (float) button->getWidth())
                    << languageName() << ": the button \"" << button->getButtonText() << "\"";
                EXPECT_TRUE (box->getLocalBounds().contains (button->getBounds())) << languageName();
            }
        // A warning box has only "OK", so it must show one button; a confirm box shows two.
        EXPECT_EQ (buttons, b.second == nullptr ? 1 : 2);
        // Each box is closed before the next is shown, so openAlertWindow finds only the new one.
        closeAllAlertWindows();
    }
}

// Range excludes its end, so the parameters run from 1 to languageCount inclusive. Each instance
// is named after its language, for example AllLanguages/TranslatedTextsFit.InTheSideBar/English.
INSTANTIATE_TEST_SUITE_P (AllLanguages, TranslatedTextsFit, ::testing::Range (1, LanguageManager::languageCount + 1),
                          [] (const auto& info) { return std::string (languageNames[info.param]); });
