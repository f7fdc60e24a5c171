/*
 * Lets the user pick, from picture buttons laid out one row per section kind, the sections that
 * receive the shown section's settings. buildContent must run first: it fills the fixed slot and
 * label arrays and makes the Auto and OK buttons. Each slot holds two pictures at one place, and
 * whichever is visible is its selection. setSection, selectFamily and clicks only flip that
 * visibility, and OK reads it back.
 */
#include "style/editor/StyleChordApplyWindow.h"

#include "controls/CustomSkinColor.h"
#include "style/editor/StylePictures.h"
#include "style/model/StyleNames.h"

namespace
{
constexpr const char* groupKeys[] = { "SegName_Intro", "SegName_Main", "SegName_Fill", "SegName_Break",
                                      "SegName_Ending" };

// The match is case-sensitive and may fall anywhere in the name, so "Intro A" and "Ending B" both
// count.
bool isIntroOrEndingFamily (const std::string& name)
{
    return name.find ("Intro") != std::string::npos || name.find ("Ending") != std::string::npos;
}
} // namespace

StyleChordApplyWindow::StyleChordApplyWindow (juce::Component* ownerComponent)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance())
{
    setSize (800, 460);
}

StyleChordApplyWindow::~StyleChordApplyWindow() = default;

void StyleChordApplyWindow::buildContent()
{
    // Rows are centred 70 apart starting at 60, so kind 2's label centres at y 200 and spans 188
    // to 212; the section buttons of that kind share the row.
    for (int kind = 0; kind < 5; ++kind)
        addGroupLabel (60 + 70 * kind, groupKeys[kind], juce::Justification::centredRight);

    for (int kind = 0; kind < 5; ++kind)
        for (int index = 0; index < (int) StyleDefinitions::sectionGroups[(size_t) kind].size(); ++index)
            addSectionButtons (kind, index);

    autoButton = makeStyleDialogButton (languageManager->translate ("Auto"));
    autoButton->setBounds (150, 400, 180, 40);
    autoButton->addListener (this);
    addAndMakeVisible (*autoButton);

    okButton = makeStyleDialogButton (languageManager->translate ("OK"));
    okButton->setBounds (470, 400, 180, 40);
    okButton->addListener (this);
    addAndMakeVisible (*okButton);
}

void StyleChordApplyWindow::addGroupLabel (int y, const char* key, int justification)
{
    auto& label = groupLabels[(size_t) labelsMade++];
    label = std::make_unique<CustomLabel>();
    label->setText (languageManager->translate (key), juce::dontSendNotification);
    label->setFont (createAppFont (22.0f));
    label->setJustification (justification);
    label->setTextColour (juce::Colour (0xFFFFFFFF));
    label->setBounds (25, y - 12, 100, 24);
    addAndMakeVisible (*label);
}

void StyleChordApplyWindow::addSectionButtons (int kind, int index)
{
    // Slots fill in creation order, kind by kind and then by index within the kind, and OK reports
    // names in that order.
    auto& slot = slots[(size_t) slotsMade++];
    slot.name = std::string (StyleDefinitions::sectionGroups[(size_t) kind][(size_t) index]);
    slot.kind = kind;
    const juce::String mark = StylePictures::sectionMark (kind, index);
    // For kind 1, index 2 the centre is (530, 130), which gives each of the slot's two pictures
    // the bounds 480, 105, 100 by 50.
    const int x = 230 + 150 * index, y = 60 + 70 * kind;
    slot.selected = addSectionButton (x, y, "style_apply_" + mark + "_on_png");
    slot.unselected = addSectionButton (x, y, "style_apply_" + mark + "_off_png");
}

std::unique_ptr<CustomImageButton> StyleChordApplyWindow::addSectionButton (int centreX, int centreY,
                                                                            const juce::String& picture)
{
    auto button = std::make_unique<CustomImageButton>();
    setStylePicture (*button, picture.toRawUTF8());
    button->setBounds (centreX - 50, centreY - 25, 100, 50);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void StyleChordApplyWindow::setSection (const std::string& name)
{
    sectionName = name;
    selectFamily();
}

void StyleChordApplyWindow::select (Slot& slot, bool on)
{
    if (slot.selected == nullptr)
        return;
    slot.unselected->setVisible (! on);
    slot.selected->setVisible (on);
}

void StyleChordApplyWindow::selectFamily()
{
    // A slot is turned on exactly when its kind's intro-or-ending status matches the section's.
    // For "Main A", every slot whose kind is neither introKind nor endingKind is turned on and the
    // rest are turned off.
    const bool introsAndEndings = isIntroOrEndingFamily (sectionName);
    for (auto& slot : slots)
    {
        const bool introOrEnding = slot.kind == StyleDefinitions::introKind || slot.kind == StyleDefinitions::endingKind;
        select (slot, introOrEnding == introsAndEndings);
    }
}

bool StyleChordApplyWindow::isSelected (int slot) const
{
    const auto& s = slots[(size_t) slot];
    return s.selected != nullptr && s.selected->isVisible();
}

void StyleChordApplyWindow::closeDialog() { closeEnclosingOverlay (*this); }

void StyleChordApplyWindow::buttonClicked (juce::Button* button)
{
    if (button == autoButton.get())
    {
        selectFamily();
        return;
    }
    if (button == okButton.get())
    {
        std::vector<std::string> chosen;
        // The list may be empty, and the dialog closes whether or not a delegate is set.
        for (int i = 0; i < slotCount; ++i)
            if (isSelected (i))
                chosen.push_back (slots[(size_t) i].name);
        if (delegate != nullptr)
            delegate->applySettingsTo (chosen);
        closeDialog();
        return;
    }
    // Any other button is one of a slot's pictures: clicking the visible selected one deselects
    // the slot, and clicking the unselected one selects it.
    for (auto& slot : slots)
    {
        if (button == slot.selected.get())
            select (slot, false);
        else if (button == slot.unselected.get())
            select (slot, true);
    }
}
