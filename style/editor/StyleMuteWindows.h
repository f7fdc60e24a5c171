#pragma once
// The two dialogs that choose on which chords one channel of one section is
// muted: the twelve roots, and the 39 chord types with eight buttons that set
// a whole group at once. Each root or type is a pair of buttons at one place,
// the muted one shown while its flag is 0, the playing one while it is 1;
// clicking the one shown flips the flag. OK writes every flag, also unchanged.
#include "controls/CustomImageButton.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleDialogs.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class StyleData;
struct ChannelInfo;

class StyleRootMuteDelegate
{
public:
    virtual void rootMuteChanged() {}

protected:
    ~StyleRootMuteDelegate() = default;
};

class StyleTypeMuteDelegate
{
public:
    virtual void typeMuteChanged() {}

protected:
    ~StyleTypeMuteDelegate() = default;
};

// What both dialogs share: the pairs of buttons, the flags, Cancel and OK.
class StyleMuteWindowBase : public juce::Component, public juce::Button::Listener, public StylePageDialog
{
public:
    ~StyleMuteWindowBase() override;

    // The caller passes a section of the style and a channel 0..15.
    void setChannel (StyleData* style, const std::string& sectionName, int channel);
    void closeDialog();

    void buttonClicked (juce::Button* button) override;

    // Tests.
    int getPairCount() const { return (int) mutedButtons.size(); }
    CustomImageButton* getMutedButton (int position) const { return mutedButtons[(size_t) position].get(); }
    CustomImageButton* getPlayingButton (int position) const { return playingButtons[(size_t) position].get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    // The current flag of a root, or of a chord type by its code.
    uint8_t getFlag (int index) const { return flags[(size_t) index]; }

protected:
    StyleMuteWindowBase (juce::Component* owner, int flagCount);

    // The channel's flags this dialog edits.
    virtual std::span<uint8_t> channelFlags (ChannelInfo& channel) const = 0;
    // The flag index the pair at a position stands for.
    virtual int indexAt (int position) const { return position; }
    virtual void notifyDelegate() = 0;
    // Any other button of the dialog.
    virtual void otherButtonClicked (juce::Button*) {}

    void refreshPairs();
    void addPair (juce::Rectangle<int> bounds, const juce::String& caption, const char* mutedPicture,
                  const char* playingPicture);
    void addDialogButtons (int y);

    juce::Component* owner;
    StyleData* style = nullptr;
    std::string sectionName;
    int channel = 0;
    LanguageManager* languageManager;
    std::vector<std::unique_ptr<CustomImageButton>> mutedButtons, playingButtons;
    std::unique_ptr<CustomImageButton> cancelButton, okButton;
    std::vector<uint8_t> flags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleMuteWindowBase)
};

// The twelve chord roots C to B.
class StyleRootMuteWindow : public StyleMuteWindowBase
{
public:
    explicit StyleRootMuteWindow (juce::Component* owner);

    void buildContent();
    void setDelegate (StyleRootMuteDelegate* d) { delegate = d; }

    void paint (juce::Graphics&) override {}

private:
    std::span<uint8_t> channelFlags (ChannelInfo& channel) const override;
    void notifyDelegate() override;

    StyleRootMuteDelegate* delegate = nullptr;
};

// The flags a group button sets (1 plays, 0 muted) for the major types, the
// minor types and the cancel types 37 and 38.
struct TypeMuteGroup
{
    const char* key;
    const char* tooltipKey; // null for none
    int width;
    uint8_t major, minor, cancel, cancel2;
};
extern const std::array<TypeMuteGroup, 8> typeMuteGroups;

// The 39 chord types in display order, by their codes.
class StyleTypeMuteWindow : public StyleMuteWindowBase
{
public:
    explicit StyleTypeMuteWindow (juce::Component* owner);

    void buildContent();
    void setDelegate (StyleTypeMuteDelegate* d) { delegate = d; }
    // The next group button in the row, 8 pixels after the one before.
    CustomImageButton* addGroupButton (const char* key, int width);
    void refreshButtons() { refreshPairs(); }

    void paint (juce::Graphics& g) override;

    CustomImageButton* getGroupButton (int index) const { return groupButtons[(size_t) index].get(); }

private:
    std::span<uint8_t> channelFlags (ChannelInfo& channel) const override;
    int indexAt (int position) const override;
    void notifyDelegate() override;
    void otherButtonClicked (juce::Button* button) override;

    StyleTypeMuteDelegate* delegate = nullptr;
    std::array<std::unique_ptr<CustomImageButton>, 8> groupButtons;
    // The group buttons made so far, to place the next one.
    std::vector<CustomImageButton*> placedGroups;
};
