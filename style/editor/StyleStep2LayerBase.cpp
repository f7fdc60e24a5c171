/*
 * Builds the parts both step-two channel pages share and keeps them in step with the shown
 * section. buildUi creates the tool buttons, the two column captions, the sixteen channel-number
 * labels and the playback-channel boxes; the on/off switches are made only through
 * createChannelSwitches. setStyle and setSection store their input and call refreshView, which
 * copies each channel's text, note state and destination channel into its row. Changes in a box or
 * switch are written back into the shown section's channels and raise styleModified. Positions
 * come from the virtual rowTop and columnLeft, combined by cellBounds and centredBounds.
 */
#include "style/editor/StyleStep2LayerBase.h"

#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "platform/FilePaths.h"
#include "shared/PageState.h"
#include "style/editor/StyleDialogs.h"
#include "style/editor/StylePictures.h"
#include "style/model/StyleData.h"

namespace
{
constexpr juce::uint32 textGrey = 0xFF909090;
constexpr juce::uint32 accent = 0xFFBC3D59;
constexpr juce::uint32 darkGrey = 0xFF404040;
// Translucent tint the tool buttons take while pressed.
constexpr juce::uint32 pressedOverlay = 0x802D9C64;

// Left edges of columns 0 to 3; column 1, for example, spans x 70 to 139. columnLeft clamps any
// index past the last entry to 394.
const Step2ColumnTable baseColumns { 0, 70, 139, 139, 394 };
} // namespace

// Boxes are not editable and draw centred grey text and a grey arrow. Both turn to the accent
// colour while the list is open.
void setStep2BoxLook (CustomComboBox& box)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centred);
    box.setFont (createAppFont (18.0f));
    box.setTextColour (juce::Colour (textGrey));
    box.openTextColour = juce::Colour (accent);
    box.arrowColour = juce::Colour (textGrey);
    box.arrowOpenColour = juce::Colour (accent);
}

// Replaces juce::Label's own drawing, so the colour depends on hasNotes alone. With notes the text
// is grey; without notes it is dark grey with a 1-pixel line through the middle, inset 10 pixels
// on each side.
void styleChordLabel::paint (juce::Graphics& g)
{
    const juce::Colour colour (hasNotes ? textGrey : darkGrey);
    g.setColour (colour);
    g.setFont (getFont());
    g.drawFittedText (getText(), 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1, 0.0f);
    if (! hasNotes)
    {
        const float y = (float) (getHeight() / 2);
        g.drawLine (10.0f, y, (float) getWidth() - 10.0f, y, 1.0f);
    }
}

StyleStep2LayerBase::StyleStep2LayerBase (juce::Component* ownerComponent)
    : languageManager (LanguageManager::getInstance()), owner (ownerComponent)
{
}

StyleStep2LayerBase::~StyleStep2LayerBase() = default;

void StyleStep2LayerBase::buildUi()
{
    // The switches are not made here. A derived page that wants them calls createChannelSwitches.
    createToolButtons();
    createColumnHeaders();
    createChannelLabels();
    createPlaybackChannelBoxes();
}

void StyleStep2LayerBase::setStyle (StyleData* s, const juce::String& path)
{
    style = s;
    stylePath = path;
    baseName = baseNameOf (path);
    refreshView();
}

juce::String StyleStep2LayerBase::baseNameOf (const juce::String& path)
{
    // For "Pop.Live.sty" the cut at the first dot leaves "Pop".
    const auto name = fileNameOfPath (path);
    const int dot = name.indexOfChar ('.');
    return dot < 0 ? juce::String() : name.substring (0, dot);
}

void StyleStep2LayerBase::setSection (const std::string& name)
{
    sectionName = name;
    refreshView();
}

std::shared_ptr<SegInfo> StyleStep2LayerBase::shownSection() const
{
    // A null result makes refreshView and both change handlers return without touching anything.
    return style != nullptr ? style->findSection (sectionName) : nullptr;
}

void StyleStep2LayerBase::refreshView()
{
    const auto section = shownSection();
    if (section == nullptr)
        return;
    for (int row = 0; row < rowCount; ++row)
    {
        const auto& channel = *section->channels[(size_t) row];
        // OwnedArray's [] yields null for rows not yet created, so a refresh before buildUi skips
        // them.
        if (auto* label = channelLabels[row])
        {
            label->setText (channel.channelText(), juce::dontSendNotification);
            // A channel counts as having notes only if it has a MIDI part holding at least one
            // note. The repaint redraws the strike-through.
            label->hasNotes = channel.midi != nullptr && ! channel.midi->notes.empty();
            label->repaint();
        }
        // destChannel is 0-based, so values 8 to 15 select ids 9 to 16 (a value of 9 selects
        // "10"). Any other value leaves the box as it was. No notification is sent, so
        // comboBoxChanged does not write the value back.
        if (auto* box = playbackChannelBoxes[row]; box != nullptr && channel.destChannel >= 8 && channel.destChannel <= 15)
            box->setSelectedId (channel.destChannel + 1, juce::dontSendNotification);
    }
}

void StyleStep2LayerBase::createToolButtons()
{
    // Offsets of 360, 270, 180 and 90 with 80-pixel widths leave 10-pixel gaps, and the last
    // button ends 10 pixels short of the right edge.
    loadButton.reset (createToolButton (360, StylePictures::ToolLoad, "Tooltip_Load"));
    saveButton.reset (createToolButton (270, StylePictures::ToolSave, "Tooltip_Save"));
    copyToButton.reset (createToolButton (180, StylePictures::ToolCopy, "Tooltip_CopyTo"));
    resetButton.reset (createToolButton (90, StylePictures::ToolReset, "Tooltip_Reset"));
}

CustomImageButton* StyleStep2LayerBase::createToolButton (int offsetFromRight, const char* picture, const char* tooltipKey)
{
    auto* button = new CustomImageButton();
    setStylePicture (*button, picture, juce::Colour (pressedOverlay));
    // x is taken from the width at creation time and resized does nothing, so the page must be
    // sized before buildUi.
    button->setBounds (getWidth() - offsetFromRight, 9, 80, 32);
    button->setTooltip (languageManager->translate (tooltipKey));
    button->setTooltipKey (tooltipKey);
    button->addListener (this);
    addAndMakeVisible (button);
    return button;
}

void StyleStep2LayerBase::createColumnHeaders()
{
    createColumnHeader (0, "Original_Channel");
    createColumnHeader (1, "Playback_Channel");
}

void StyleStep2LayerBase::createColumnHeader (int column, const char* captionKey)
{
    // Headers are added in column order, so index c of getColumnHeaders is column c.
    auto* header = columnHeaders.add (new CustomImageButton());
    header->setText (languageManager->translate (captionKey));
    header->setTextKey (captionKey);
    header->setFont (createAppFont (18.0f));
    header->setTextColour (juce::Colour (textGrey));
    header->setJustification (juce::Justification::centred);
    // Two-line captions need the column's whole width and height.
    header->setTextInsets (0, 0, 0, 0);
    // Spans its column exactly, e.g. column 0 from x 0 to 70, and ends at y 92, above the first
    // row at 96.
    header->setBounds (columnLeft (column), 56, columnLeft (column + 1) - columnLeft (column), 36);
    addAndMakeVisible (header);
}

void StyleStep2LayerBase::createChannelLabels()
{
    for (int row = 0; row < rowCount; ++row)
        createChannelLabel (row);
}

void StyleStep2LayerBase::createChannelLabel (int row)
{
    auto* label = new styleChordLabel();
    channelLabels.set (row, label);
    // Shows "01" to "16" until refreshView puts in the channel's own text.
    label->setText (juce::String::formatted ("%.2d", row + 1), juce::dontSendNotification);
    label->setFont (createAppFont (18.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setBounds (cellBounds (row, 0));
    addAndMakeVisible (label);
}

void StyleStep2LayerBase::createPlaybackChannelBoxes()
{
    for (int row = 0; row < rowCount; ++row)
        createPlaybackChannelBox (row);
}

void StyleStep2LayerBase::createPlaybackChannelBox (int row)
{
    auto* box = new CustomComboBox();
    playbackChannelBoxes.set (row, box);
    setStep2BoxLook (*box);
    // The id is the 1-based MIDI channel the channel plays back on.
    for (int id = 9; id <= 16; ++id)
        box->addItem (juce::String::formatted ("%.2d", id), id);
    // The box fills the row's column-1 cell, and its items read "09" to "16", matching their ids.
    box->setBounds (cellBounds (row, 1));
    box->addListener (this);
    addAndMakeVisible (box);
}

void StyleStep2LayerBase::createChannelSwitches()
{
    for (int row = 0; row < rowCount; ++row)
        createChannelSwitch (row);
}

void StyleStep2LayerBase::createChannelSwitch (int row)
{
    // Both pictures share one 36 by 22 rectangle centred in the row's column-2 cell. buttonClicked
    // shows one of them and hides the other.
    const auto bounds = centredBounds (row, 2, 36, 22);
    for (auto* list : { &offSwitches, &onSwitches })
    {
        auto* button = new CustomImageButton();
        list->set (row, button);
        // The off list is filled first, so the on button is added above it.
        setStylePicture (*button, list == &offSwitches ? StylePictures::SwitchOff : StylePictures::SwitchOn);
        button->setBounds (bounds);
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

// Rows are 30 pixels apart starting at 96, e.g. row 7 at 306 and row 8 at 338.
int StyleStep2LayerBase::rowTop (int row) const
{
    // A 2-pixel gap parts channels 1-8 from 9-16.
    return 30 * row + (row < 8 ? 96 : 98);
}

int StyleStep2LayerBase::columnLeft (int column) const
{
    // Indexes outside the table are clamped, so columnLeft (5) equals columnLeft (4), 394.
    return baseColumns[(size_t) juce::jlimit (0, (int) baseColumns.size() - 1, column)];
}

juce::Rectangle<int> StyleStep2LayerBase::cellBounds (int row, int column) const
{
    const int x = columnLeft (column), y = rowTop (row);
    // The height is the gap to the next row, capped at 30. Row 7 spans 306 to 338, which is 32
    // pixels, yet gets 30.
    return { x, y, columnLeft (column + 1) - x, juce::jmin (30, rowTop (row + 1) - y) };
}

juce::Rectangle<int> StyleStep2LayerBase::centredBounds (int row, int column, int width, int height) const
{
    const auto cell = cellBounds (row, column);
    // Centres by halving the spare room and truncating. A 36-wide box in a 69-wide cell starts 16
    // pixels in (33 × 0.5 = 16.5).
    return { cell.getX() + (int) ((cell.getWidth() - width) * 0.5), cell.getY() + (int) ((cell.getHeight() - height) * 0.5),
             width, height };
}

void StyleStep2LayerBase::openApplySettingsDialog()
{
    // The dialog gets this page as delegate and the name of the shown section.
    auto* window = new StyleChordApplyWindow (this);
    window->buildContent();
    window->setDelegate (this);
    window->setSection (sectionName);
    showOverlayDialog (window, true, languageManager->translate ("Apply_Settings_To"), juce::Justification::centred,
                       false);
}

void StyleStep2LayerBase::comboBoxChanged (juce::ComboBox* box)
{
    const auto section = shownSection();
    if (section == nullptr)
        return;
    for (int row = 0; row < rowCount; ++row)
        if (box == playbackChannelBoxes[row])
        {
            const int id = box->getSelectedId();
            // Ids outside 9 to 16, such as 0 when nothing is selected, are ignored. Id 10 stores
            // destChannel 9.
            if (id < 9 || id > 16)
                return;
            section->channels[(size_t) row]->destChannel = static_cast<uint8_t> (id - 1);
            styleModified = true;
            return;
        }
}

void StyleStep2LayerBase::buttonClicked (juce::Button* button)
{
    const auto section = shownSection();
    if (section == nullptr)
        return;
    // Runs over the switch lists, which stay empty until createChannelSwitches has run.
    for (int row = 0; row < onSwitches.size(); ++row)
    {
        const bool on = button == onSwitches[row];
        if (! on && button != offSwitches[row])
            continue;
        // The on picture switches the channel off, the off picture on.
        section->channels[(size_t) row]->extraFlag = on ? 0 : 1;
        // After the click the pair shows the new state: clicking on hides the on picture and shows
        // the off one.
        onSwitches[row]->setVisible (! on);
        offSwitches[row]->setVisible (on);
        styleModified = true;
        return;
    }
}
