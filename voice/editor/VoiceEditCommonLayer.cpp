/*
 * Owns the three Common pages and their tab buttons, stacks the pages in one bottom band and shows
 * only one at a time. buildPages creates everything once from the area's bounds. setCommonParams
 * hands the voice's block to every page. buttonClicked turns a tab click into currentTab and then
 * calls showCurrentTab, which hides every page but the chosen one.
 */
#include "voice/editor/VoiceEditCommonLayer.h"

#include "shared/LanguageManager.h"
#include "voice/editor/VoiceEditSampleLayer.h"
#include "voice/sample/VoicePageControls.h"

namespace
{
// Radio-group id shared by the three tabs, so toggling one tab clears the others.
constexpr int tabRadioGroup = 23510;
// The pages sit at the bottom of the area at this height; the tabs go in the 30-pixel row just
// above them.
constexpr int pageHeight = 590;
} // namespace

VoiceEditCommonLayer::VoiceEditCommonLayer (VoiceLayer& ownerPage)
    : languageManager (LanguageManager::getInstance()), owner (ownerPage)
{
}

VoiceEditCommonLayer::~VoiceEditCommonLayer()
{
    // The tabs, which listen to this layer, are released first, then the pages in the reverse of
    // their creation order.
    effectTab.reset();
    keyboardTab.reset();
    basicTab.reset();
    effectPage.reset();
    keyboardPage.reset();
    basicPage.reset();
}

void VoiceEditCommonLayer::buildPages()
{
    const int w = getWidth(), h = getHeight();
    basicPage = std::make_unique<VoiceEditCommonBasicLayer> (*this);
    keyboardPage = std::make_unique<VoiceEditCommonKeyboardLayer> (*this);
    effectPage = std::make_unique<VoiceEditCommonEffectLayer> (*this);
    for (juce::Component* page : { (juce::Component*) basicPage.get(), (juce::Component*) keyboardPage.get(),
                                   (juce::Component*) effectPage.get() })
    {
        // Example: with a height of 700, every page goes at y 110 across the full width, all three
        // overlapping.
        page->setBounds (0, h - pageHeight, w, pageHeight);
        addAndMakeVisible (*page);
    }

    basicTab = makeTabButton (50, "Voice_Common_Tab_Basic");
    keyboardTab = makeTabButton (160, "Voice_Common_Tab_Keyboard");
    effectTab = makeTabButton (270, "Voice_Common_Tab_Effect");

    // Controls are built only after the pages have their bounds and the tabs exist.
    basicPage->buildControls();
    keyboardPage->buildControls();
    effectPage->buildControls();
}

std::unique_ptr<CustomImageButton> VoiceEditCommonLayer::makeTabButton (int centreX, const char* key)
{
    auto tab = std::make_unique<CustomImageButton>();
    setTwoStatePictures (*tab, SamplePagePictures::Tab, SamplePagePictures::TabOn);
    setCaptionKey (*tab, key, 18.0f);
    tab->setToggledTextColour (voiceAccentColour);
    // Each tab is 80 wide and centred on centreX, so 50 gives x 10. Its top is 620 above the
    // bottom, which is 30 above the pages' top.
    tab->setBounds (centreX - 40, getHeight() - 620, 80, 30);
    tab->addListener (this);
    tab->setRadioGroupId (tabRadioGroup, juce::dontSendNotification);
    addAndMakeVisible (*tab);
    return tab;
}

void VoiceEditCommonLayer::setCommonParams (VoiceCommonBlock* block)
{
    commonBlock = block;
    // Each page takes the block through setCommonBlock, which also closes that page's popover. The
    // second loop refreshes the pages only once all three hold the block.
    VoiceEditCommonPage* pages[] = { basicPage.get(), keyboardPage.get(), effectPage.get() };
    for (auto* page : pages)
        page->setCommonBlock (block);
    for (auto* page : pages)
        page->refresh();
}

CustomImageButton* VoiceEditCommonLayer::getTabButton (int tab) const
{
    switch (tab)
    {
        case basicTabIndex: return basicTab.get();
        case keyboardTabIndex: return keyboardTab.get();
        // Any index other than basic or keyboard, out-of-range ones included, gives the effect
        // tab.
        default: return effectTab.get();
    }
}

void VoiceEditCommonLayer::showCurrentTab()
{
    VoiceEditCommonPage* pages[] = { basicPage.get(), keyboardPage.get(), effectPage.get() };
    for (auto* page : pages)
        page->setVisible (false);
    // Clamped, so a currentTab of 5 shows the effect page and -1 the basic page.
    const int tab = juce::jlimit ((int) basicTabIndex, (int) effectTabIndex, currentTab);
    // No notification is sent, so buttonClicked is not re-entered.
    getTabButton (tab)->setToggleState (true, juce::dontSendNotification);
    pages[tab]->setVisible (true);
}

void VoiceEditCommonLayer::buttonClicked (juce::Button* button)
{
    // Clicks from buttons that are not tabs are ignored.
    for (int tab = basicTabIndex; tab <= effectTabIndex; ++tab)
        if (button == getTabButton (tab))
        {
            currentTab = tab;
            showCurrentTab();
            return;
        }
}

void VoiceEditCommonLayer::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // The accent line is drawn only when there is width to draw it in.
    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (voiceAccentColour));
        g.fillRect (0, 0, getWidth(), 1);
    }
}
