// The language window: layout, the choice taking effect at once, being
// remembered in the language file and reported, and closing.
#include "controls/LanguageChangeWindow.h"

#include "ControlTestSupport.h"

using namespace hvtest;

namespace
{
struct ChangeCounter : LangChangeDelegate
{
    // Counts the listener calls, so a test can check that one change is reported once.
    void languageChanged() override { ++calls; }
    int calls = 0;
};

// The first byte of the language file as 0 to 255, or -1 when the file is empty; the window stores
// the index as a raw byte.
int languageFileByte()
{
    juce::MemoryBlock data;
    LanguageManager::getInstance()->getLanguageFile().loadFileAsData (data);
    return data.getSize() > 0 ? (int) static_cast<const juce::uint8*> (data.getData())[0] : -1;
}

class LanguageWindowTest : public ::testing::Test
{
protected:
    LanguageWindowTest()
    {
        language.set (1);
        // Language 1 and an empty language file, so a test can see what the window writes.
        LanguageManager::getInstance()->getLanguageFile().replaceWithData ("", 0);
        // Created with new because the close button deletes the window itself.
        window = new LanguageChangeWindow (LanguageManager::getInstance(), "2.2.29");
        window->setDelegate (&counter);
        window->setVisible (true);
        parent.setSize (1280, 680);
        parent.addAndMakeVisible (window);
        // The bounds checked in the layout test assume the window fills this 1280x680 parent.
        window->setBounds (parent.getLocalBounds());
        watch = window;
    }
    // The SafePointer is null once the window has deleted itself, so nothing is deleted twice and
    // deleting null does nothing.
    ~LanguageWindowTest() override { delete watch.getComponent(); }

    ScopedSkin skin;
    ScopedLanguage language;
    ChangeCounter counter;
    juce::Component parent;
    LanguageChangeWindow* window;
    juce::Component::SafePointer<LanguageChangeWindow> watch;
};
} // namespace

TEST_F (LanguageWindowTest, ListsTheEightLanguagesByTheirOwnNamesAndSelectsTheCurrentOne)
{
    auto& combo = window->getComboBox();
    ASSERT_EQ (combo.getNumItems(), 8);
    EXPECT_EQ (combo.getItemText (0), "English");
    EXPECT_EQ (combo.getItemText (1), juce::String (juce::CharPointer_UTF8 ("\xe4\xb8\xad\xe6\x96\x87")));
    // Item ids start at 1, so the id equals the language index: the current language 1 selects id
    // 1.
    EXPECT_EQ (combo.getItemId (7), 8);
    EXPECT_EQ (combo.getSelectedId(), 1);
    EXPECT_EQ (combo.getBounds(), juce::Rectangle<int> (655, 300, 150, 30));
    EXPECT_EQ (window->getCloseButton().getBounds(), juce::Rectangle<int> (810, 245, 18, 18));
}

TEST_F (LanguageWindowTest, OpeningWritesTheCurrentIndexAndTellsTheListenerOnce)
{
    // Empty before the messages are handled: the window writes and reports asynchronously after it
    // opens.
    EXPECT_EQ (languageFileByte(), -1);
    ASSERT_TRUE (pumpUntil ([&] { return counter.calls > 0; }));
    pumpMessages (30);
    EXPECT_EQ (counter.calls, 1);
    EXPECT_EQ (languageFileByte(), 1);
    EXPECT_EQ (LanguageManager::getInstance()->getLanguage(), 1);
}

TEST_F (LanguageWindowTest, ChoosingALanguageTakesEffectAtOnceAndIsRemembered)
{
    pumpMessages (30);
    // The report from opening is let through and the count cleared, so only the choice is counted.
    counter.calls = 0;
    // A synchronous notification, so its effects can be checked straight after without handling
    // messages.
    window->getComboBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (LanguageManager::getInstance()->getLanguage(), 2);
    EXPECT_EQ (languageFileByte(), 2) << "the index as a byte, not a digit";
    EXPECT_EQ (counter.calls, 1);

    // The window's own texts follow at the next paint.
    snapshot (parent);
    EXPECT_EQ (window->getComboBox().getItemText (0), tr ("Language_Mode_En"));
    EXPECT_EQ (window->getComboBox().getText(), juce::String (juce::CharPointer_UTF8 ("\xe4\xb8\xad\xe6\x96\x87")));
}

TEST_F (LanguageWindowTest, TheCloseButtonDeletesTheWindow)
{
    window->getCloseButton().triggerClick();
    // Deletion may come after the click, so the test waits until the SafePointer is null.
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST_F (LanguageWindowTest, DrawsADimmedBackgroundAndTheBox)
{
    const auto image = snapshot (parent);
    // Black at alpha 0x7F over the transparent parent image.
    EXPECT_EQ (image.getPixelAt (100, 100), juce::Colour (0x7F000000));
    EXPECT_EQ (image.getPixelAt (440, 230), juce::Colour (0xFF808080)) << "box outline";
    EXPECT_EQ (image.getPixelAt (460, 400), juce::Colour (0xFF000000)) << "inside the box";
    // At least 21 pixels near the outline grey, within a tolerance of 40, are taken as the label's
    // text.
    EXPECT_GT (countPixels (image, { 490, 300, 100, 30 }, juce::Colour (0xFF808080), 40), 20) << "\"Language\"";
}
