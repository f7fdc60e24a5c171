/*
 * Implements the root and chord-type mute dialogs over one byte per root or chord type, 1 playing
 * and 0 muted. buildContent lays out the button pairs. setChannel then loads the chosen channel's
 * flags through the subclass's channelFlags, and refreshPairs shows one button of each pair, with
 * indexAt mapping a pair's position to its flag index. Clicks edit only the local copy, so Cancel
 * discards them, while OK writes the copy back and notifies the delegate. The chord-type dialog
 * adds eight group buttons that overwrite every flag at once.
 */
#include "style/editor/StyleMuteWindows.h"

#include "controls/CustomSkinColor.h"
#include "shared/TextUtils.h"
#include "style/editor/StyleChordTypeWindow.h"
#include "style/editor/StylePictures.h"
#include "style/model/StyleData.h"
#include "style/model/StyleDefinitions.h"

namespace
{
// textGrey colours the captions of playing pairs and all group-button text; white colours muted
// captions and toggled text.
constexpr juce::uint32 textGrey = 0xFF909090;
constexpr juce::uint32 white = 0xFFFFFFFF;
} // namespace

// Entry g belongs to groupButtons[g] because buildContent adds the buttons in this order. Reading
// a row: Minor is {1,0,1,1}, so it mutes the minor types and plays the major and both cancel
// types. All mutes every type, and Empty plays every type.
const std::array<TypeMuteGroup, 8> typeMuteGroups { {
    { "All", "All_Tooltip", 78, 0, 0, 0, 0 },
    { "Empty", "Empty_Tooltip", 78, 1, 1, 1, 1 },
    { "Major", nullptr, 78, 0, 1, 1, 1 },
    { "Minor", nullptr, 78, 1, 0, 1, 1 },
    { "TypeCancel", "TypeCancel_Tooltip", 78, 1, 1, 0, 1 },
    { "MajorAndCancels", "MajorAndCancels_Tooltip", 112, 0, 1, 0, 0 },
    { "MinorAndCancels", "MinorAndCancels_Tooltip", 112, 1, 0, 0, 0 },
    { "CancelAndCancel2", "CancelAndCancel2_Tooltip", 112, 1, 1, 0, 0 },
} };

// --- Both dialogs ------------------------------------------------------------------

StyleMuteWindowBase::StyleMuteWindowBase (juce::Component* ownerComponent, int flagCount)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance()), flags ((size_t) flagCount, 1)
{
}

StyleMuteWindowBase::~StyleMuteWindowBase() = default;

void StyleMuteWindowBase::addPair (juce::Rectangle<int> bounds, const juce::String& caption, const char* mutedPicture,
                                   const char* playingPicture)
{
    // The muted button is made first in each pass, so index p of mutedButtons and playingButtons
    // is the same pair at the same bounds; both stay visible until refreshPairs hides one.
    for (const bool muted : { true, false })
    {
        auto button = std::make_unique<CustomImageButton>();
        setStylePicture (*button, muted ? mutedPicture : playingPicture);
        button->setText (caption);
        button->setFont (createAppFont (22.0f));
        button->setJustification (juce::Justification::centred);
        button->setTextColour (juce::Colour (muted ? white : textGrey));
        button->setToggledTextColour (juce::Colour (white));
        button->setBounds (bounds);
        button->addListener (this);
        addAndMakeVisible (*button);
        (muted ? mutedButtons : playingButtons).push_back (std::move (button));
    }
}

void StyleMuteWindowBase::addDialogButtons (int y)
{
    cancelButton = addStyleDialogButton (*this, *this, "Cancel", 150, y);
    okButton = addStyleDialogButton (*this, *this, "OK", 470, y);
}

void StyleMuteWindowBase::setChannel (StyleData* s, const std::string& name, int channelIndex)
{
    style = s;
    sectionName = name;
    channel = channelIndex;
    // Resetting to 1 first means a missing section, or a stored span shorter than the flags,
    // leaves those entries playing rather than keeping the previous channel's values.
    std::fill (flags.begin(), flags.end(), uint8_t (1));
    if (const auto section = style != nullptr ? style->findSection (sectionName) : nullptr)
    {
        const auto stored = channelFlags (*section->channels[(size_t) channel]);
        std::copy_n (stored.begin(), std::min (stored.size(), flags.size()), flags.begin());
    }
    refreshPairs();
}

void StyleMuteWindowBase::refreshPairs()
{
    for (size_t p = 0; p < mutedButtons.size(); ++p)
    {
        // Any stored value but 0 plays.
        const bool muted = flags[(size_t) indexAt ((int) p)] == 0;
        mutedButtons[p]->setVisible (muted);
        playingButtons[p]->setVisible (! muted);
    }
}

void StyleMuteWindowBase::closeDialog() { closeEnclosingOverlay (*this); }

void StyleMuteWindowBase::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        if (const auto section = style != nullptr ? style->findSection (sectionName) : nullptr)
        {
            // The span views the channel's own storage, so copying into it changes the style. If
            // the section is gone, nothing is written, but the delegate is still told and the
            // dialog closes.
            auto stored = channelFlags (*section->channels[(size_t) channel]);
            std::copy_n (flags.begin(), std::min (stored.size(), flags.size()), stored.begin());
        }
        notifyDelegate();
        closeDialog();
        return;
    }
    if (button == cancelButton.get())
    {
        closeDialog();
        return;
    }
    // Clicking a pair's muted button sets its flag to 1 and shows the playing one; clicking the
    // playing button sets 0. A button in no pair falls through to otherButtonClicked.
    for (size_t p = 0; p < mutedButtons.size(); ++p)
    {
        const bool muted = button == mutedButtons[p].get();
        if (! muted && button != playingButtons[p].get())
            continue;
        flags[(size_t) indexAt ((int) p)] = muted ? 1 : 0;
        mutedButtons[p]->setVisible (! muted);
        playingButtons[p]->setVisible (muted);
        return;
    }
    otherButtonClicked (button);
}

// --- Roots -------------------------------------------------------------------------

StyleRootMuteWindow::StyleRootMuteWindow (juce::Component* ownerComponent) : StyleMuteWindowBase (ownerComponent, 12)
{
    setSize (800, 465);
}

void StyleRootMuteWindow::buildContent()
{
    // Five roots per row, 150 pixels apart and 100 down, so the twelve fill rows of 5, 5 and 2; c
    // = 7 lands at x 345, y 154.
    for (int c = 0; c < 12; ++c)
        addPair ({ (c % 5) * 150 + 45, (c / 5) * 100 + 54, 100, 50 }, juce::String (noteNameText (c)),
                 StylePictures::RootMuted, StylePictures::RootPlaying);
    addDialogButtons (385);
}

std::span<uint8_t> StyleRootMuteWindow::channelFlags (ChannelInfo& c) const { return c.rootFlags; }

void StyleRootMuteWindow::notifyDelegate()
{
    if (delegate != nullptr)
        delegate->rootMuteChanged();
}

// --- Chord types -------------------------------------------------------------------

StyleTypeMuteWindow::StyleTypeMuteWindow (juce::Component* ownerComponent)
    : StyleMuteWindowBase (ownerComponent, (int) StyleDefinitions::chordTypeCount)
{
    setSize (800, 520);
}

void StyleTypeMuteWindow::buildContent()
{
    for (size_t g = 0; g < typeMuteGroups.size(); ++g)
    {
        const auto& group = typeMuteGroups[g];
        auto* button = addGroupButton (group.key, group.width);
        if (group.tooltipKey != nullptr)
        {
            button->setTooltip (languageManager->translate (group.tooltipKey));
            button->setTooltipKey (group.tooltipKey);
        }
    }
    for (int p = 0; p < (int) StyleDefinitions::chordTypeCount; ++p)
    {
        // The caption uses the same indexAt mapping as the flags, so position p names and edits
        // chord type chordTypeDisplayOrder[p]. Position 12 sits at x 325, y 155.
        const auto name = StyleDefinitions::chordTypeNames[(size_t) indexAt (p)];
        addPair ({ (p % 5) * 155 + 15, (p / 5) * 50 + 55, 140, 40 }, juce::String (std::string (name)),
                 StylePictures::ChordTypeOn, StylePictures::ChordType);
    }
    addDialogButtons (464);
}

CustomImageButton* StyleTypeMuteWindow::addGroupButton (const char* key, int width)
{
    // Each placed button moves x by its width plus 8. After the five 78-wide buttons x is 8 + 5 ×
    // 86 = 438, and the 112-wide ones start at 438, 558 and 678, ending at 790 inside the 800-wide
    // dialog.
    int x = 8;
    for (auto* placed : placedGroups)
        x += placed->getWidth() + 8;
    // The slot is the count placed so far, which keeps groupButtons in typeMuteGroups order when
    // buildContent calls this in that order.
    auto& button = groupButtons[placedGroups.size()];
    button = std::make_unique<CustomImageButton>();
    setStylePicture (*button, width == 112 ? StylePictures::GroupWide : StylePictures::Group,
                     juce::Colour (0x802D9C64));
    button->setBounds (x, 10, width, 30);
    button->setText (languageManager->translate (key));
    button->setFont (createAppFont (18.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colour (textGrey));
    button->setToggledTextColour (juce::Colour (textGrey));
    button->addListener (this);
    addAndMakeVisible (*button);
    placedGroups.push_back (button.get());
    return button.get();
}

void StyleTypeMuteWindow::paint (juce::Graphics& g)
{
    if (getWidth() <= 0)
        return;
    g.setColour (juce::Colour (0xFF3E3E3E));
    g.fillRect (0, 46, getWidth(), 1);
}

std::span<uint8_t> StyleTypeMuteWindow::channelFlags (ChannelInfo& c) const { return c.chordTypeFlags; }

int StyleTypeMuteWindow::indexAt (int position) const { return chordTypeDisplayOrder[(size_t) position]; }

void StyleTypeMuteWindow::notifyDelegate()
{
    if (delegate != nullptr)
        delegate->typeMuteChanged();
}

void StyleTypeMuteWindow::otherButtonClicked (juce::Button* button)
{
    for (size_t g = 0; g < groupButtons.size(); ++g)
    {
        if (button != groupButtons[g].get())
            continue;
        const auto& group = typeMuteGroups[g];
        // Codes 37 and 38 take the cancel values; other codes take the minor or major value by
        // isMinorChordType. refreshButtons then redoes which button of each pair shows.
        for (int code = 0; code < (int) flags.size(); ++code)
            flags[(size_t) code] = code == 37                                 ? group.cancel
                                   : code == 38                               ? group.cancel2
                                   : StyleDefinitions::isMinorChordType (code) ? group.minor
                                                                               : group.major;
        refreshButtons();
        return;
    }
}
