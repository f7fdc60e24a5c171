#pragma once
// The Common area of the Voice page: the Basic, Keyboard and Effect pages of
// the open voice's common settings, and the three tabs that switch between
// them. Message thread only.
#include "controls/CustomImageButton.h"
#include "voice/editor/VoiceEditCommonBasicLayer.h"
#include "voice/editor/VoiceEditCommonEffectLayer.h"
#include "voice/editor/VoiceEditCommonKeyboardLayer.h"
#include "voice/model/VoiceCommonBlock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class LanguageManager;
class VoiceLayer;

class VoiceEditCommonLayer : public juce::Component, public juce::Button::Listener
{
public:
    enum Tab
    {
        basicTabIndex = 0,
        keyboardTabIndex = 1,
        effectTabIndex = 2
    };

    explicit VoiceEditCommonLayer (VoiceLayer& ownerPage);
    ~VoiceEditCommonLayer() override;

    // The pages and tabs; once, after the area got its bounds.
    void buildPages();
    // The block of the voice shown: each page closes its popover and refreshes.
    void setCommonParams (VoiceCommonBlock* block);
    void showCurrentTab();

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    int getCurrentTab() const { return currentTab; }
    VoiceCommonBlock* getCommonBlock() const { return commonBlock; }
    VoiceEditCommonBasicLayer* getBasicPage() const { return basicPage.get(); }
    VoiceEditCommonKeyboardLayer* getKeyboardPage() const { return keyboardPage.get(); }
    VoiceEditCommonEffectLayer* getEffectPage() const { return effectPage.get(); }
    CustomImageButton* getTabButton (int tab) const;

private:
    std::unique_ptr<CustomImageButton> makeTabButton (int centreX, const char* key);

    std::unique_ptr<VoiceEditCommonBasicLayer> basicPage;
    std::unique_ptr<VoiceEditCommonKeyboardLayer> keyboardPage;
    std::unique_ptr<VoiceEditCommonEffectLayer> effectPage;
    std::unique_ptr<CustomImageButton> basicTab, keyboardTab, effectTab;
    int currentTab = basicTabIndex;
    LanguageManager* languageManager;
    VoiceCommonBlock* commonBlock = nullptr;
    VoiceLayer& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceEditCommonLayer)
};
