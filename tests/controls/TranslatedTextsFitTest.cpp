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

#include <algorithm>

using namespace hvtest;

namespace
{
const char* const languageNames[] = { "", "English", "Chinese", "Portuguese", "Spanish",
                                      "Italian", "Dutch", "German", "French" };

// One drawn text: where (in the root's coordinates), in what font, placed
// how, and whether the control shrinks it to fit.
struct DrawnText
{
    juce::String owner, text;
    juce::Rectangle<int> area;
    juce::Font font;
    int justification;
    bool shrinks;

    juce::Font drawnFont() const { return shrinks ? fontToFit (font, text, (float) area.getWidth()) : font; }
    // The part of its area the text covers across (a short text in a wide
    // area leaves the rest free for its neighbour).
    juce::Rectangle<int> inkArea() const
    {
        const int width = juce::jmin (area.getWidth(), (int) std::ceil (drawnFont().getStringWidthFloat (text)));
        return juce::Justification (justification).appliedToRectangle (area.withWidth (width), area)
            .withY (area.getY())
            .withHeight (area.getHeight());
    }
};

// The translated texts on screen below the root, outside the skipped
// components: labels, button captions and the text of combo boxes.
std::vector<DrawnText> drawnTexts (juce::Component& root, const std::vector<const juce::Component*>& skipped)
{
    std::vector<DrawnText> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        if (&c != &root && (! c.isVisible() || std::find (skipped.begin(), skipped.end(), &c) != skipped.end()))
            return;
        const auto origin = root.getLocalPoint (&c, juce::Point<int>());
        if (auto* label = dynamic_cast<CustomLabel*> (&c); label != nullptr && label->getText().isNotEmpty())
        {
            // A combo box's text is its label's, checked here.
            found.push_back ({ label->getTextKey().isNotEmpty() ? label->getTextKey() : label->getText(), label->getText(),
                               label->getTextArea() + origin, label->getLabelFont(), label->getJustification(),
                               label->drawsFittedText() });
        }
        else if (auto* button = dynamic_cast<CustomImageButton*> (&c); button != nullptr && button->getText().isNotEmpty())
        {
            found.push_back ({ button->getTextKey().isNotEmpty() ? button->getTextKey() : button->getText(),
                               button->getText(),
                               button->getCaptionArea().getIntersection (button->getLocalBounds()) + origin,
                               button->getFont(), button->getJustification(), true });
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return found;
}

void expectFits (const DrawnText& t, const char* language)
{
    const auto width = (float) t.area.getWidth();
    const auto font = t.drawnFont();
    EXPECT_LE (font.getStringWidthFloat (t.text), width + 0.5f)
        << language << ": \"" << t.text << "\" (" << t.owner << ") does not fit " << t.area.getWidth()
        << " pixels even at " << font.getHeight() << " pixels high";
}

void expectAllFitAndNoneOverlaps (juce::Component& root, const char* language,
                                  const std::vector<const juce::Component*>& skipped = {})
{
    const auto texts = drawnTexts (root, skipped);
    for (const auto& t : texts)
        expectFits (t, language);
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE (texts[i].inkArea().intersects (texts[j].inkArea()))
                << language << ": \"" << texts[i].text << "\" " << texts[i].inkArea().toString() << " runs into \""
                << texts[j].text << "\" " << texts[j].inkArea().toString();
}

// A picture of the component, kept as name.png in HV_SNAPSHOT_DIR when it is set.
void keepPicture (juce::Component& component, const juce::String& name)
{
    const char* keep = std::getenv ("HV_SNAPSHOT_DIR");
    if (keep == nullptr || *keep == 0)
        return;
    const auto file = juce::File (keep).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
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
        language.set (GetParam());
        currentMainPage = 0;
    }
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
        const auto title = *b.title != 0 ? tr (b.title) : juce::String();
        if (b.second == nullptr)
            showWarningBox (title, b.message, false);
        else
            showConfirmBox (title, b.message, tr (b.first), tr (b.second), nullptr);
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
        auto* box = openAlertWindow();

        EXPECT_TRUE (screen.contains (box->getScreenBounds())) << languageName() << ": " << b.message;
        EXPECT_LE (box->getWidth(), 1280) << languageName() << ": " << b.message;
        int buttons = 0;
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                ++buttons;
                const auto font = box->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
                EXPECT_LE (font.getStringWidthFloat (button->getButtonText()), (float) button->getWidth())
                    << languageName() << ": the button \"" << button->getButtonText() << "\"";
                EXPECT_TRUE (box->getLocalBounds().contains (button->getBounds())) << languageName();
            }
        EXPECT_EQ (buttons, b.second == nullptr ? 1 : 2);
        closeAllAlertWindows();
    }
}

INSTANTIATE_TEST_SUITE_P (AllLanguages, TranslatedTextsFit, ::testing::Range (1, LanguageManager::languageCount + 1),
                          [] (const auto& info) { return std::string (languageNames[info.param]); });
