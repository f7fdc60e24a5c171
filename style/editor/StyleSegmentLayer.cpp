/*
 * Builds the section grid of the Style page's first page and keeps it current. buildUi lays out
 * five group captions and, for each section in StyleDefinitions::sectionGroups, an empty button
 * and a used button on the same bounds. setStyle stores the style, and refreshView shows one of
 * the two buttons for each section the style holds, rebuilding an icon plus tempo and
 * time-signature labels on each used one. Clicking a used button opens a StyleUpdateTempoWindow
 * with this layer as delegate. Its tempoUpdated call refreshes the grid and raises styleModified.
 */
#include "style/editor/StyleSegmentLayer.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/PageState.h"
#include "style/editor/StyleDialogs.h"
#include "style/editor/StylePictures.h"
#include "style/editor/StyleSectionKeys.h"
#include "style/model/StyleData.h"

namespace
{
// Translation keys of the five row captions, in row order. buildUi translates each one and also
// stores it as the label's text key.
constexpr const char* groupKeys[] = { "SegName_Intro", "SegName_Main", "SegName_Fill", "SegName_Break",
                                      "SegName_Ending" };

// Gives a section button its picture by resource name. buildUi sets the bounds and the listener.
std::unique_ptr<CustomImageButton> makeSectionButton (const juce::String& picture)
{
    auto button = std::make_unique<CustomImageButton>();
    setStylePicture (*button, picture.toRawUTF8());
    return button;
}
} // namespace

StyleSegmentLayer::StyleSegmentLayer (StyleLayer* ownerLayer)
    : languageManager (LanguageManager::getInstance()), owner (ownerLayer)
{
}

StyleSegmentLayer::~StyleSegmentLayer()
{
    // The labels stand on the used buttons; they go first.
    infoChildren.clear();
}

void StyleSegmentLayer::buildUi()
{
    for (int g = 0; g < 5; ++g)
    {
        auto& label = groupLabels[(size_t) g];
        label = std::make_unique<CustomLabel>();
        label->setText (languageManager->translate (groupKeys[g]), juce::dontSendNotification);
        label->setTextKey (groupKeys[g]);
        label->setFont (createAppFont (22.0f));
        label->setJustification (juce::Justification::centredLeft);
        label->setTextColour (juce::Colour (0xFFFFFFFF));
        // Each caption sits 110 pixels below the one before, and its 24-pixel height is centred on
        // the 50-pixel button row. For row 1 the label spans 158 to 182 and the buttons span 145
        // to 195.
        label->setBounds (70, 48 + 110 * g, 100, 24);
        addAndMakeVisible (*label);
    }

    sections.reserve (StyleDefinitions::documentSectionCount);
    for (int g = 0; g < 5; ++g)
    {
        const auto& group = StyleDefinitions::sectionGroups[(size_t) g];
        for (int i = 0; i < (int) group.size(); ++i)
        {
            const juce::String mark = StylePictures::sectionMark (g, i);
            SectionButtons pair;
            // The name comes from the group table and titleKey from styleSectionKeys. A name
            // missing from that table falls back to the first section's key.
            pair.name = std::string (group[(size_t) i]);
            pair.titleKey = sectionKeyOf (pair.name);
            pair.empty = makeSectionButton ("style_seg_" + mark + "_empty_png");
            pair.used = makeSectionButton ("style_seg_" + mark + "_used_png");
            // Column i of row g. For example, Main B (g 1, i 1) gets x 395, y 145 and a size of
            // 150 by 50.
            const juce::Rectangle<int> bounds (195 + 200 * i, 35 + 110 * g, 150, 50);
            pair.used->setBounds (bounds);
            pair.empty->setBounds (bounds);
            pair.used->addListener (this);
            pair.empty->addListener (this);
            // The used picture lies below: before any style every section shows empty.
            addAndMakeVisible (*pair.used);
            addAndMakeVisible (*pair.empty);
            sections.push_back (std::move (pair));
        }
    }
}

void StyleSegmentLayer::setStyle (StyleData* s)
{
    style = s;
    refreshView();
}

void StyleSegmentLayer::refreshView()
{
    // Without a style nothing changes, so every button keeps whatever it last showed.
    if (style == nullptr)
        return;
    for (const auto& section : style->sections)
    {
        // Sections the style holds but the grid lacks are skipped. Grid sections the style lacks
        // keep their previous look.
        const auto* pair = find (section->name());
        if (pair == nullptr)
            continue;
        const bool used = section->isUsed();
        pair->used->setVisible (used);
        pair->empty->setVisible (! used);
        if (! used)
            continue;

        // Fresh labels every time: the ones of an earlier style go.
        for (int i = pair->used->getNumChildComponents(); --i >= 0;)
        {
            // The loop walks backwards so that removing a child does not shift the ones still to
            // visit. removeObject also deletes the child, since infoChildren owns it.
            auto* child = pair->used->getChildComponent (i);
            pair->used->removeChildComponent (child);
            infoChildren.removeObject (child);
        }

        // The icon ignores mouse clicks, so they reach the used button underneath.
        auto* icon = infoChildren.add (new juce::ImageComponent());
        static_cast<juce::ImageComponent*> (icon)->setImage (getEmbeddedPicture (StylePictures::SectionIcon));
        icon->setInterceptsMouseClicks (false, false);
        icon->setBounds (4, 4, 6, 12);

        // Each label is owned by infoChildren, not by the button it is later added to.
        auto makeLabel = [this] (const std::string& text, juce::Rectangle<int> bounds, juce::Colour colour) {
            auto* label = new CustomLabel();
            infoChildren.add (label);
            label->setText (juce::String::fromUTF8 (text.c_str()), juce::dontSendNotification);
            label->setFont (createAppFont (18.0f));
            label->setJustification (juce::Justification::topLeft);
            label->setTextColour (colour);
            label->setBounds (bounds);
            return label;
        };
        auto* tempo = makeLabel (section->tempoText(), { 15, 2, 40, 30 }, juce::Colour (0xFFFFFFFF));
        auto* signature = makeLabel (section->timeSignatureText(), { 120, 30, 40, 30 }, juce::Colour (0xFFE78196));
        // infoLabel finds the two labels by these ids.
        tempo->setComponentID ("tempo");
        signature->setComponentID ("signature");

        pair->used->addAndMakeVisible (icon);
        pair->used->addAndMakeVisible (tempo);
        pair->used->addAndMakeVisible (signature);
    }
}

void StyleSegmentLayer::buttonClicked (juce::Button* button)
{
    // Only used buttons react. A click on an empty button matches nothing and is ignored.
    for (const auto& pair : sections)
        if (button == pair.used.get())
        {
            openTempoDialog (pair.name);
            return;
        }
}

void StyleSegmentLayer::openTempoDialog (const std::string& name)
{
    const auto* pair = find (name);
    if (style == nullptr || pair == nullptr)
        return;
    // buildUi must come before setSection, because setSection writes the tempo into the editor
    // only if the editor exists. The dialog's title is the section's translated shown name.
    auto* window = new StyleUpdateTempoWindow (this);
    window->buildUi();
    window->setSection (style, name);
    window->setDelegate (this);
    showOverlayDialog (window, true, languageManager->translate (pair->titleKey), juce::Justification::centred, false);
}

void StyleSegmentLayer::tempoUpdated()
{
    // refreshView rebuilds the labels, so the new tempo shows at once.
    refreshView();
    styleModified = true;
}

const StyleSegmentLayer::SectionButtons* StyleSegmentLayer::find (const std::string& name) const
{
    // Linear search by name; the first section with that name wins.
    for (const auto& pair : sections)
        if (pair.name == name)
            return &pair;
    return nullptr;
}

CustomImageButton* StyleSegmentLayer::getEmptyButton (const std::string& name) const
{
    const auto* pair = find (name);
    return pair != nullptr ? pair->empty.get() : nullptr;
}

CustomImageButton* StyleSegmentLayer::getUsedButton (const std::string& name) const
{
    const auto* pair = find (name);
    return pair != nullptr ? pair->used.get() : nullptr;
}

CustomLabel* StyleSegmentLayer::infoLabel (const std::string& name, int index) const
{
    const auto* pair = find (name);
    if (pair == nullptr)
        return nullptr;
    // Index 0 asks for the tempo label and any other index for the time signature. dynamic_cast
    // gives null if the matching child is not a CustomLabel.
    const char* id = index == 0 ? "tempo" : "signature";
    for (auto* child : pair->used->getChildren())
        if (child->getComponentID() == id)
            return dynamic_cast<CustomLabel*> (child);
    return nullptr;
}

CustomLabel* StyleSegmentLayer::getTempoLabel (const std::string& name) const { return infoLabel (name, 0); }
CustomLabel* StyleSegmentLayer::getTimeSignatureLabel (const std::string& name) const { return infoLabel (name, 1); }
