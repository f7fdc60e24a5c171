/*
 * Runs the dialog that edits a section's initial tempo, and pairs each Main section with its Fill
 * In so both keep the same tempo. buildUi must run before setSection, which loads the section's
 * tempo into the editor. checkTempoText turns typed text into acceptedTempo. OK writes that tempo
 * to the section and its partner, tells the delegate and closes the overlay; Cancel only closes.
 */
#include "style/editor/StyleUpdateTempoWindow.h"

#include "controls/CustomSkinColor.h"
#include "style/editor/StylePictures.h"
#include "style/model/StyleData.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
// Each main section's tempo goes together with one fill-in, and the lookup works in both
// directions.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> tempoPartners { {
    { "Main A", "Fill In AA" },
    { "Main B", "Fill In BB" },
    { "Main C", "Fill In CC" },
    { "Main D", "Fill In DD" },
} };
} // namespace

// "Main B" gives "Fill In BB", and "Fill In BB" gives "Main B". Any other name, such as "Intro A",
// gives an empty view, so writeTempo changes that section alone.
std::string_view tempoPartnerSection (std::string_view section)
{
    for (const auto& [main, fill] : tempoPartners)
    {
        if (section == main)
            return fill;
        if (section == fill)
            return main;
    }
    return {};
}

StyleUpdateTempoWindow::StyleUpdateTempoWindow (juce::Component* ownerComponent)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance())
{
    setSize (800, 385);
}

StyleUpdateTempoWindow::~StyleUpdateTempoWindow()
{
    // Detaches from the editor while it still exists; members are destroyed only after this body
    // runs.
    if (editor != nullptr)
        editor->removeListener (this);
}

void StyleUpdateTempoWindow::buildUi()
{
    label = std::make_unique<CustomLabel>();
    // The caption shows the translated Initial_Tempo followed by the accepted range, minimum and
    // maximum joined by "~".
    label->setText (languageManager->translate ("Initial_Tempo") + " (" + juce::String (minimumBpm) + "~"
                        + juce::String (maximumBpm) + ")",
                    juce::dontSendNotification);
    label->setFont (createAppFont (22.0f));
    label->setJustification (juce::Justification::centredRight);
    label->setTextColour (juce::Colour (0xFFFFFFFF));
    label->setBounds (135, 120, 250, 50);
    addAndMakeVisible (*label);

    editorFrame = std::make_unique<CustomImageButton>();
    setStylePicture (*editorFrame, StylePictures::TempoFrame);
    editorFrame->setBounds (400, 120, 180, 50);
    addAndMakeVisible (*editorFrame);

    editor = std::make_unique<CustomTextEditor>();
    editor->setBounds (400, 120, 180, 50);
    editor->setFont (createAppFont (22.0f));
    editor->setJustification (juce::Justification::centred);
    // At most three characters, digits only.
    editor->setInputRestrictions (3, "0123456789");
    editor->setSelectAllWhenFocused (true); // a full field would refuse what is typed into it
    editor->centreTextVertically();
    editor->addListener (this);
    addAndMakeVisible (*editor);

    cancelButton = makeStyleDialogButton (juce::String::fromUTF8 (languageManager->lookup ("Cancel").c_str()));
    cancelButton->setBounds (150, 313, 180, 40);
    cancelButton->addListener (this);
    addAndMakeVisible (*cancelButton);

    okButton = makeStyleDialogButton (juce::String::fromUTF8 (languageManager->lookup ("OK").c_str()));
    okButton->setBounds (470, 313, 180, 40);
    okButton->addListener (this);
    addAndMakeVisible (*okButton);
}

void StyleUpdateTempoWindow::setSection (StyleData* s, const std::string& name)
{
    style = s;
    section = name;
    // Without a style, or with a name the style lacks, the default tempo is used.
    const auto found = style != nullptr ? style->findSection (name) : nullptr;
    // A stored tempo of 0 counts as the default, so the field never divides by it.
    openingTempo = acceptedTempo = static_cast<uint16_t> (bpmForTempo (found != nullptr ? found->tempo : defaultTempo));
    // The opening and accepted tempo both start at the loaded value. If setSection runs before
    // buildUi, the field stays empty.
    if (editor != nullptr)
        editor->setText (juce::String (openingTempo), true);
}

void StyleUpdateTempoWindow::checkTempoText()
{
    const int value = editor->getText().getIntValue();
    // A value out of range puts the opening tempo back in the field and keeps the last accepted
    // tempo. A value in range becomes the tempo OK writes.
    if (value < (int) minimumBpm || value > (int) maximumBpm)
        editor->setText (juce::String (openingTempo), true);
    else
        acceptedTempo = static_cast<uint16_t> (value);
}

void StyleUpdateTempoWindow::writeTempo()
{
    if (style == nullptr)
        return;
    const auto partner = tempoPartnerSection (section);
    for (const auto& s : style->sections)
    {
        const auto name = s->name();
        // Every section with the chosen name is written, plus the partner when there is one.
        if (name == section || (! partner.empty() && name == partner))
            s->setTempo (acceptedTempo);
    }
}

void StyleUpdateTempoWindow::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        writeTempo();
        // The delegate hears of the change before the overlay closes, so it can refresh from the
        // tempo just written.
        if (delegate != nullptr)
            delegate->tempoUpdated();
        closeEnclosingOverlay (*this);
    }
    else if (button == cancelButton.get())
    {
        closeEnclosingOverlay (*this);
    }
}
