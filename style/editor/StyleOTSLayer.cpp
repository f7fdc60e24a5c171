/*
 * Builds and runs a fixed pixel grid for four one-touch settings, each with four part rows across
 * seven columns. Each cell shows or edits a byte or the voice of that part's setup in the loaded
 * StyleData. The constructor creates no controls, so the owner must call the create methods; each
 * grid loop adds buttons setting-major, so a list position equals index (setting, part).
 * refreshView reads the setup bytes into captions, switch pictures and boxes. buttonClicked,
 * comboBoxChanged, popoverValueChanged and voiceSelected write those same bytes in place and set
 * styleModified.
 */
#include "style/editor/StyleOTSLayer.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "style/editor/StyleDialogs.h"
#include "style/editor/StyleFileReload.h"
#include "style/editor/StylePictures.h"
#include "style/editor/StyleStep2LayerBase.h"
#include "style/model/StyleData.h"

namespace
{
constexpr juce::uint32 grey = 0xFF909090;
constexpr juce::uint32 line = 0xFF3E3E3E;
constexpr juce::uint32 green = 0xFF2D9C64;
constexpr juce::uint32 pressedOverlay = 0x802D9C64;
// Eight edges bound seven columns, so columnLeft (7) returns 940, the right edge of the harmony
// column.
constexpr int columnEdges[] { 0, 80, 190, 380, 520, 660, 800, 940 };
// Column 0 sits above the setting labels and has an empty key, so its header gets no text.
constexpr const char* headerKeys[] { "", "Hand", "Voice", "Volume", "Pan", "Octave", "Harmony" };

// The bytes of a part's setup the page edits.
constexpr int volumeByte = 0, harmonyByte = 1, octaveByte = 2, panByte = 5;

// Calls setText only when the caption differs, so repeated refreshView passes leave matching
// buttons alone.
void setCaption (CustomImageButton& button, const juce::String& text)
{
    if (button.getText() != text)
        button.setText (text);
}
} // namespace

// Only stores the owner and the language manager; every control comes from the create methods
// called afterwards.
StyleOTSLayer::StyleOTSLayer (juce::Component* ownerComponent)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance())
{
}

StyleOTSLayer::~StyleOTSLayer() { closePopover(); }

// --- Grid ------------------------------------------------------------------------------

int StyleOTSLayer::columnLeft (int column) const { return columnEdges[juce::jlimit (0, columnCount, column)]; }

// Rows are 30 px tall and settings are 122 px apart, leaving a 2 px gap under each four-row block.
// For example, setting 1, part 2 gives 94 + 122 + 60 = 276.
int StyleOTSLayer::rowTop (int setting, int p) const { return 94 + 122 * setting + 30 * p; }

int StyleOTSLayer::rowBottom (int setting, int p) const { return 124 + 122 * setting + 30 * p; }

juce::Rectangle<int> StyleOTSLayer::cellBounds (int setting, int p, int column) const
{
    const int x = columnLeft (column), y = rowTop (setting, p);
    // The width runs to the next column's left edge. For example, column 2 gives x 190 and width
    // 190.
    return { x, y, columnLeft (column + 1) - x, rowBottom (setting, p) - y };
}

juce::Rectangle<int> StyleOTSLayer::centredBounds (int setting, int p, int column, int width, int height) const
{
    const auto cell = cellBounds (setting, p, column);
    // The offsets are truncated to whole pixels. A 78 x 25 switch in column 1 (110 x 30) lands at
    // x 80 + 16 and y top + 2.
    return { cell.getX() + (int) ((cell.getWidth() - width) * 0.5), cell.getY() + (int) ((cell.getHeight() - height) * 0.5),
             width, height };
}

// --- Building --------------------------------------------------------------------------

void StyleOTSLayer::createToolButtons()
{
    // Positions come from getWidth(), so the layer must be sized before this runs. The three 80 px
    // buttons end 10 px apart, with Load leftmost.
    loadButton.reset (createToolButton (270, StylePictures::ToolLoad));
    saveButton.reset (createToolButton (180, StylePictures::ToolSave));
    resetButton.reset (createToolButton (90, StylePictures::ToolReset));
}

CustomImageButton* StyleOTSLayer::createToolButton (int offsetFromRight, const char* picture)
{
    auto* button = new CustomImageButton();
    setStylePicture (*button, picture, juce::Colour (pressedOverlay));
    button->setBounds (getWidth() - offsetFromRight, 9, 80, 32);
    button->addListener (this);
    addAndMakeVisible (button);
    return button;
}

void StyleOTSLayer::createColumnHeaders()
{
    for (int column = 0; column < columnCount; ++column)
        createColumnHeader (column, headerKeys[column]);
}

void StyleOTSLayer::createColumnHeader (int column, const char* key)
{
    // Headers are added in column order, so getColumnHeader (column) finds the header for that
    // column.
    auto* header = columnHeaders.add (new CustomLabel());
    if (*key != 0)
    {
        header->setText (languageManager->translate (key), juce::dontSendNotification);
        header->setTextKey (key);
    }
    header->setFont (createAppFont (18.0f));
    header->setJustification (juce::Justification::centred);
    header->setTextColour (juce::Colour (grey));
    header->setBounds (columnLeft (column), 60, columnLeft (column + 1) - columnLeft (column), 30);
    addAndMakeVisible (header);
}

void StyleOTSLayer::createSettingLabels()
{
    for (int s = 0; s < settingCount; ++s)
        createSettingLabel (s);
}

void StyleOTSLayer::createSettingLabel (int setting)
{
    auto* label = settingLabels.add (new CustomLabel());
    // The translation keys run "OTS1" to "OTS4" for settings 0 to 3.
    label->setText (languageManager->translate (juce::String::formatted ("OTS%d", setting + 1).toStdString()),
                    juce::dontSendNotification);
    label->setFont (createAppFont (18.0f));
    label->setJustification (juce::Justification::centred);
    label->setTextColour (juce::Colour (line));
    // The label spans all four part rows of its setting: 124 + 90 - 94 = 120 px.
    label->setBounds (0, rowTop (setting, 0), 80, rowBottom (setting, 3) - rowTop (setting, 0));
    addAndMakeVisible (label);
}

CustomImageButton* StyleOTSLayer::makeToggleButton (juce::Rectangle<int> bounds, const char* picture,
                                                    const char* captionKey)
{
    // switchButtons owns the button; partButtons and harmonyButtons keep only raw pointers into
    // it.
    auto* button = addGridButton (switchButtons, languageManager->translate (captionKey), bounds);
    setStylePicture (*button, picture);
    button->setTextKey (captionKey);
    // Clear of the square at the left.
    button->setTextOffset (10, 0);
    return button;
}

void StyleOTSLayer::createPartButtons()
{
    for (int s = 0; s < settingCount; ++s)
        for (int p = 0; p < partCount; ++p)
            createPartButtonsAt (s, p);
}

void StyleOTSLayer::createPartButtonsAt (int setting, int p)
{
    // All four variants share one set of bounds, and showVariant keeps exactly one of them
    // visible.
    for (int v = 0; v < 4; ++v)
        partButtons[(size_t) index (setting, p)][(size_t) v] =
            makeToggleButton (centredBounds (setting, p, 1, 78, 25), StylePictures::OtsSwitch[v], OtsPartNames[(size_t) p]);
}

CustomImageButton* StyleOTSLayer::addGridButton (juce::OwnedArray<CustomImageButton>& list, const juce::String& caption,
                                                juce::Rectangle<int> bounds)
{
    auto* button = list.add (new CustomImageButton());
    button->setFont (createAppFont (18.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colour (grey));
    button->setText (caption);
    button->setBounds (bounds);
    button->addListener (this);
    addAndMakeVisible (button);
    return button;
}

void StyleOTSLayer::createVoiceButtons()
{
    for (int s = 0; s < settingCount; ++s)
        for (int p = 0; p < partCount; ++p)
            addGridButton (voiceButtons, "xx", cellBounds (s, p, 2));
}

void StyleOTSLayer::createSymbolButtons (juce::OwnedArray<CustomImageButton>& list, const char* picture, int column)
{
    for (int s = 0; s < settingCount; ++s)
        for (int p = 0; p < partCount; ++p)
        {
            // The "000" caption stays until refreshView writes the value.
            auto* button = addGridButton (list, "000", centredBounds (s, p, column, 100, 18));
            setStylePicture (*button, picture);
            // Clear of the symbol at the left.
            button->setTextOffset (20, 0);
        }
}

void StyleOTSLayer::createVolumeButtons() { createSymbolButtons (volumeButtons, StylePictures::OtsVolume, 3); }

void StyleOTSLayer::createPanButtons() { createSymbolButtons (panButtons, StylePictures::OtsPan, 4); }

void StyleOTSLayer::createOctaveBoxes()
{
    for (int s = 0; s < settingCount; ++s)
        for (int p = 0; p < partCount; ++p)
        {
            auto* box = octaveBoxes.add (new CustomComboBox());
            setStep2BoxLook (*box);
            int id = 1;
            // Item ids 1 to 5 stand for octaves -2 to 2, so id = octave + 3.
            for (const auto* text : { "-2", "-1", "0", "1", "2" })
                box->addItem (text, id++);
            box->setBounds (cellBounds (s, p, 5));
            box->addListener (this);
            addAndMakeVisible (box);
        }
}

void StyleOTSLayer::createHarmonyButtons()
{
    for (int s = 0; s < settingCount; ++s)
        for (int v = 0; v < 4; ++v)
            harmonyButtons[(size_t) s][(size_t) v] =
                makeToggleButton (centredBounds (s, 0, 6, 78, 25), StylePictures::OtsSwitch[v], "ON");
}

CustomImageButton* StyleOTSLayer::getPartButton (int setting, int p, Variant variant) const
{
    return partButtons[(size_t) index (setting, p)][(size_t) variant];
}

CustomImageButton* StyleOTSLayer::getHarmonyButton (int setting, Variant variant) const
{
    return harmonyButtons[(size_t) setting][(size_t) variant];
}

// --- Showing the document --------------------------------------------------------------

void StyleOTSLayer::setStyle (StyleData* s, const juce::String& path)
{
    // Nothing of the previous document stays in hand.
    closePopover();
    // Dropping the pending part means a later voiceSelected changes nothing in the new document.
    choosingPart.reset();
    style = s;
    stylePath = path;
    // baseName becomes the default file name that saveOtsFile offers.
    baseName = StyleStep2LayerBase::baseNameOf (path);
    refreshView();
}

std::shared_ptr<OtsLayerInfo> StyleOTSLayer::part (int setting, int p) const
{
    // Only the setting is range-checked; p must already be 0 to 3.
    if (style == nullptr || setting < 0 || setting >= (int) style->otsSettings.size())
        return nullptr;
    return style->otsSettings[(size_t) setting]->layers[(size_t) p];
}

void StyleOTSLayer::showVariant (const std::array<CustomImageButton*, 4>& variants, bool on, bool selected)
{
    // The result follows the Variant order. For example, off and not selected gives 1 + 2 = 3,
    // which is offOther.
    const int shown = (on ? 0 : 1) + (selected ? 0 : 2);
    for (int v = 0; v < 4; ++v)
        if (variants[(size_t) v] != nullptr)
            variants[(size_t) v]->setVisible (v == shown);
}

void StyleOTSLayer::refreshView()
{
    if (style == nullptr)
        return;
    for (int s = 0; s < settingCount; ++s)
    {
        const bool selected = s == selectedSetting;
        // OwnedArray's operator[] returns nullptr past the end, so these checks cover controls
        // that have not been created yet.
        if (auto* label = settingLabels[s])
        {
            const juce::Colour colour (selected ? 0xFFFFFFFF : grey);
            if (label->getTextColour() != colour)
                label->setTextColour (colour);
        }
        const auto first = part (s, 0);
        // When a setting has no first layer, its whole row block is left as it was.
        if (first == nullptr)
            continue;
        // The harmony switch reads its byte from part 0 only.
        showVariant (harmonyButtons[(size_t) s], first->setupEvents.setup[harmonyByte] != 0, selected);

        for (int p = 0; p < partCount; ++p)
        {
            const auto layer = part (s, p);
            const auto& setup = layer->setupEvents.setup;
            const int i = index (s, p);
            // A part counts as on whenever its volume byte is non-zero; there is no separate
            // on/off byte.
            showVariant (partButtons[(size_t) i], setup[volumeByte] != 0, selected);
            if (auto* button = volumeButtons[i])
                setCaption (*button, juce::String (setup[volumeByte]));
            // A voice the list does not know shows no name, never a previous style's.
            if (auto* button = voiceButtons[i])
                setCaption (*button, layer->voice != nullptr ? voiceDisplayName (layer->voice->names) : juce::String());
            if (auto* button = panButtons[i])
                setCaption (*button, juce::String ((int) setup[panByte] - 64));
            if (auto* box = octaveBoxes[i])
                box->setSelectedId ((int) static_cast<int8_t> (setup[octaveByte]) + 3, juce::dontSendNotification);
        }
    }
}

void StyleOTSLayer::setSelectedSetting (int setting)
{
    if (setting == selectedSetting)
        return;
    selectedSetting = setting;
    refreshView();
    repaint();
}

void StyleOTSLayer::paint (juce::Graphics& g)
{
    const int h = getHeight();
    for (int s = 0; s < settingCount; ++s)
    {
        g.setColour (juce::Colour (s == selectedSetting ? 0xFF151515 : 0xFF000000));
        g.fillRect (0, rowTop (s, 0), 940, 120);
    }
    for (int s = 0; s < settingCount; ++s)
    {
        // The line above each setting turns green for the selected setting and for the one after
        // it, so the selected block is framed top and bottom.
        const bool framed = s == selectedSetting || s == selectedSetting + 1;
        g.setColour (juce::Colour (framed ? green : line));
        g.fillRect (0, rowTop (s, 0) - 2, 940, 1);
    }
    g.setColour (juce::Colour (line));
    g.fillRect (0, 48, 940, 1);
    for (int s = 0; s < settingCount; ++s)
    {
        // The part-1 line runs to 940 and closes the harmony cell. The lines for parts 2 and 3
        // stop at 800, leaving the rest of the harmony column undivided.
        g.fillRect (80, rowTop (s, 1), 860, 1);
        g.fillRect (80, rowTop (s, 2), 720, 1);
        g.fillRect (80, rowTop (s, 3), 720, 1);
    }
    // Column lines run from the header rule down to 60 px above the bottom, and are skipped when
    // the layer is too short for that.
    if (h - 60 > 48)
        for (const int x : { 80, 190, 380, 520, 660, 800, 940 })
            g.fillRect (x, 48, 1, h - 60 - 48);
}

// --- Edits -----------------------------------------------------------------------------

void StyleOTSLayer::buttonClicked (juce::Button* button)
{
    // The tool buttons are handled before the style check; Load, Save and Reset each check the
    // style themselves.
    if (button == loadButton.get())
    {
        loadOtsFile();
        return;
    }
    if (button == saveButton.get())
    {
        saveOtsFile();
        return;
    }
    if (button == resetButton.get())
    {
        resetSelectedSetting();
        return;
    }
    if (style == nullptr)
        return;

    for (int s = 0; s < settingCount; ++s)
    {
        const auto& harmony = harmonyButtons[(size_t) s];
        if (const auto found = std::find (harmony.begin(), harmony.end(), button); found != harmony.end())
        {
            setSelectedSetting (s);
            // Clicking a visible off picture writes 1 (on), and clicking an on picture writes 0.
            // setSelectedSetting has already run, so the refresh below shows the switch as
            // selected.
            const bool off = found - harmony.begin() == offSelected || found - harmony.begin() == offOther;
            part (s, 0)->setupEvents.setup[harmonyByte] = off ? 1 : 0;
            refreshView();
            styleModified = true;
            return;
        }
        for (int p = 0; p < partCount; ++p)
        {
            const int i = index (s, p);
            const auto& variants = partButtons[(size_t) i];
            const auto layer = part (s, p);
            if (const auto found = std::find (variants.begin(), variants.end(), button); found != variants.end())
            {
                setSelectedSetting (s);
                // Volume 0 is what marks a part off, so turning it off writes 0.
                const bool off = found - variants.begin() == offSelected || found - variants.begin() == offOther;
                // Switching a part back on always gives full volume.
                layer->setupEvents.setup[volumeByte] = off ? 127 : 0;
                refreshView();
                styleModified = true;
                return;
            }
            if (button == voiceButtons[i])
            {
                setSelectedSetting (s);
                openVoicePicker (s, p);
                return;
            }
            if (button == volumeButtons[i] || button == panButtons[i])
            {
                setSelectedSetting (s);
                const bool volume = button == volumeButtons[i];
                const auto& setup = layer->setupEvents.setup;
                // Volume is edited as 0 to 127. Pan is edited as -64 to 63 and starts from the
                // stored byte minus 64.
                showPopoverSlider (*button, volume ? StylePictures::OtsVolumePopover : StylePictures::OtsPanPopover,
                                   volume ? 0 : -64, volume ? 127 : 63,
                                   volume ? (int) setup[volumeByte] : (int) setup[panByte] - 64);
                // These are set after showPopoverSlider on purpose: it calls closePopover, which
                // would clear them.
                editedPart = layer;
                editedByte = volume ? volumeByte : panByte;
                editedOffset = volume ? 0 : 64;
                return;
            }
        }
    }
}

void StyleOTSLayer::comboBoxChanged (juce::ComboBox* box)
{
    if (style == nullptr)
        return;
    for (int s = 0; s < settingCount; ++s)
        for (int p = 0; p < partCount; ++p)
            if (box == octaveBoxes[index (s, p)])
            {
                const int id = box->getSelectedId();
                // Id 0, which means nothing is selected, and any unknown id leave the byte
                // unchanged.
                if (id < 1 || id > 5)
                    return;
                // The octave is stored as a signed byte. For example, id 1 gives -2, which is
                // stored as 254.
                part (s, p)->setupEvents.setup[octaveByte] = static_cast<uint8_t> (static_cast<int8_t> (id - 3));
                // This runs after the write, so the refresh inside setSelectedSetting already
                // shows the new octave.
                setSelectedSetting (s);
                styleModified = true;
                return;
            }
}

void StyleOTSLayer::showPopoverSlider (juce::Button& button, const char* picture, int minimum, int maximum, int value)
{
    closePopover();
    popover = std::make_unique<PopoverSlider> (this);
    popover->setBounds (0, 0, getWidth(), getHeight());
    // The popover fills the whole layer and points at the top centre of the clicked button.
    popover->anchorX = button.getX() + (int) (button.getWidth() * 0.5);
    popover->anchorY = button.getY();
    popover->minimum = minimum;
    popover->maximum = maximum;
    popover->value = value;
    popover->valueBoxPicture = getEmbeddedPicture (picture);
    popover->delegate = this;
    popover->buildContent();
    addAndMakeVisible (*popover);
}

void StyleOTSLayer::closePopover()
{
    popover.reset();
    editedPart.reset();
    // An editedByte of -1 makes popoverValueChanged leave the document alone.
    editedByte = -1;
}

void StyleOTSLayer::popoverValueChanged (int value)
{
    styleModified = true;
    if (editedPart != nullptr && editedByte >= 0)
        editedPart->setupEvents.setup[(size_t) editedByte] = static_cast<uint8_t> (value + editedOffset);
}

void StyleOTSLayer::popoverClosed()
{
    closePopover();
    // Captions are not updated while the slider moves; this refresh shows the final value.
    refreshView();
}

// --- Voices ----------------------------------------------------------------------------

void StyleOTSLayer::openVoicePicker (int setting, int p)
{
    const auto layer = part (setting, p);
    if (layer == nullptr)
        return;
    auto* window = new VoiceSelectWindow (this, 1, { 0, 1, 2, 3, 8, 9, 10, 11 });
    juce::Component::SafePointer<VoiceSelectWindow> picker (window);
    showOverlayDialog (window, false, languageManager->translate ("Voice"), juce::Justification::centredLeft, false);
    // If the window no longer exists once showOverlayDialog returns, nothing more is set up and no
    // part is remembered.
    if (picker == nullptr)
        return;
    picker->buildContent();
    picker->setDelegate (this);
    picker->showVoice (layer->voice);
    // The part is remembered only once the picker is fully set up, so voiceSelected can know which
    // part to change.
    choosingPart = layer;
}

void StyleOTSLayer::voiceSelected (VoiceInfoPtr voice)
{
    if (choosingPart != nullptr)
    {
        // The part keeps its setup events and takes the data of the voice's events with the same numbers.
        choosingPart->setVoice (voice, false);
        choosingPart.reset();
    }
    refreshView();
    // The page is marked modified even when no part was waiting for a voice.
    styleModified = true;
}

// --- Files -----------------------------------------------------------------------------

void StyleOTSLayer::loadOtsFile()
{
    if (style == nullptr)
        return;
    FileChoiceRequest request;
    request.title = languageManager->translate ("Open_File");
    request.start = fileForPath (getStyQsFolder());
    request.patterns = "*.qs";
    chooseExistingFile (openChooser, request, setStyQsFolder, [this] (const juce::File& chosen) {
        // style is checked again when the callback runs, since setStyle may have changed it in the
        // meantime.
        if (style == nullptr)
            return;
        if (style->loadOtsFile (chosen.getFullPathName()))
            refreshView();
        else
            showWarningBox (languageManager->translate ("Error"), languageManager->translate ("Format_Error"), false);
    });
}

void StyleOTSLayer::saveOtsFile()
{
    if (style == nullptr)
        return;
    FileChoiceRequest request;
    request.title = languageManager->translate ("Save_File");
    request.start = fileForPath (getStyQsFolder()).getChildFile (baseName + ".qs");
    request.patterns = "*.qs";
    request.save = true;
    saveChooser.choose (request, [this] (const juce::File& chosen) {
        // An empty result means no file was chosen, and nothing is saved.
        if (chosen == juce::File() || chosen.getFullPathName().isEmpty())
            return;
        // The folder is stored before the save, so it is kept even if the write fails.
        setStyQsFolder (chosen.getParentDirectory().getFullPathName());
        saveOtsFileTo (chosen.getFullPathName());
    });
}

bool StyleOTSLayer::saveOtsFileTo (const juce::String& path)
{
    if (style != nullptr && style->saveOtsFile (path))
        return true;
    // The same warning appears whether there is no style or the write fails.
    showWarningBox (languageManager->translate ("Error"), languageManager->translate ("Save_Failed"), false);
    return false;
}

void StyleOTSLayer::resetSelectedSetting()
{
    if (style == nullptr)
        return;
    const auto fresh = reloadStyleFile (stylePath);
    // If the file cannot be reloaded or has fewer settings than the selected index, the method
    // returns and changes nothing.
    if (fresh == nullptr || selectedSetting >= (int) fresh->otsSettings.size())
        return;
    for (int p = 0; p < partCount; ++p)
    {
        const auto& source = *fresh->otsSettings[(size_t) selectedSetting]->layers[(size_t) p];
        auto& target = *part (selectedSetting, p);
        // The voice is set first, so the setup bytes and events copied next take the file's values
        // even where setVoice changed them.
        target.setVoice (source.voice, false);
        target.setupEvents.setup = source.setupEvents.setup;
        target.setupEvents.assign (source.setupEvents, false);
    }
    refreshView();
}
