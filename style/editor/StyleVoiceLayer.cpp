/*
 * Shows, in a column of buttons beside the channel rows of the base layer, the voice of each
 * channel of the shown section, looked up in the current voice table. A voice button opens the
 * voice picker and remembers the row's channel in choosingChannel until voiceSelected writes the
 * picked voice to it. Copy-to copies voices and destination channels into other sections. Reset
 * takes voices back from the MIDI data and destination channels from the file on disk. Load
 * imports a voice-mapping workbook through workbookReader and remaps the voices of the whole
 * style.
 */
#include "style/editor/StyleVoiceLayer.h"

#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "style/editor/StyleFileReload.h"
#include "style/model/VoiceMapWorkbook.h"

namespace
{
constexpr juce::uint32 grey = 0xFF909090;
// Left edges of the page's columns, indexed by column number; column 3, the voice column, starts
// at 139.
const Step2ColumnTable voiceColumns { 0, 70, 139, 139, 323 };
} // namespace

// workbookReader starts as readVoiceMapWorkbook; setWorkbookReader can replace it, and
// importVoiceMap treats an empty reader like a workbook that cannot be read.
StyleVoiceLayer::StyleVoiceLayer (juce::Component* ownerComponent)
    : StyleStep2LayerBase (ownerComponent), workbookReader (readVoiceMapWorkbook)
{
}

StyleVoiceLayer::~StyleVoiceLayer() = default;

void StyleVoiceLayer::buildUi()
{
    createToolButtons();
    createColumnHeaders();
    createChannelLabels();
    createPlaybackChannelBoxes();
    createVoiceButtons();
}

void StyleVoiceLayer::createToolButtons()
{
    // The base call creates the tool buttons, saveButton among them, so it has to run before that
    // button can be hidden.
    StyleStep2LayerBase::createToolButtons();
    // Load stays for the workbook import; the page saves nothing of its own.
    saveButton->setVisible (false);
}

void StyleVoiceLayer::createColumnHeaders()
{
    StyleStep2LayerBase::createColumnHeaders();
    createColumnHeader (3, "Voice");
}

int StyleVoiceLayer::columnLeft (int column) const
{
    // Columns outside the table are clamped to its ends, so column 7 gives the edge of column 4
    // (323) and column -1 that of column 0.
    return voiceColumns[(size_t) juce::jlimit (0, (int) voiceColumns.size() - 1, column)];
}

void StyleVoiceLayer::createVoiceButtons()
{
    for (int row = 0; row < rowCount; ++row)
    {
        // One button per row; the row index is the channel index that refreshView and
        // openVoicePicker use.
        auto* button = voiceButtons.add (new CustomImageButton());
        button->setFont (createAppFont (18.0f));
        button->setJustification (juce::Justification::centred);
        button->setTextColour (juce::Colour (grey));
        // Placeholder text, which stays until a refreshView with a shown section sets the caption.
        button->setText ("xx");
        button->setBounds (cellBounds (row, 3));
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

void StyleVoiceLayer::setStyle (StyleData* s, const juce::String& path)
{
    // A channel of the previous document is never written.
    choosingChannel.reset();
    StyleStep2LayerBase::setStyle (s, path);
}

void StyleVoiceLayer::refreshView()
{
    StyleStep2LayerBase::refreshView();
    const auto section = shownSection();
    if (section == nullptr)
        return;
    // Without a voice table, or when a channel's voice is not in it, the button shows an empty
    // caption.
    const auto lists = currentVoiceTable();
    for (int row = 0; row < rowCount && row < voiceButtons.size(); ++row)
    {
        const auto voice = lists != nullptr ? DeviceVoiceTable::findVoices (*lists, section->channels[(size_t) row]->voice())
                                            : nullptr;
        const auto caption = voice != nullptr ? voiceDisplayName (voice->names) : juce::String();
        // setText is called only when the caption actually differs from the current text.
        if (voiceButtons[row]->getText() != caption)
            voiceButtons[row]->setText (caption);
    }
}

void StyleVoiceLayer::buttonClicked (juce::Button* button)
{
    // The base class handles its own controls first; this layer then looks at the same button.
    StyleStep2LayerBase::buttonClicked (button);
    if (button == loadButton.get())
        importVoiceMap();
    else if (button == copyToButton.get())
        openApplySettingsDialog();
    else if (button == resetButton.get())
        resetVoices();
    else
        for (int row = 0; row < voiceButtons.size(); ++row)
            if (button == voiceButtons[row])
            {
                openVoicePicker (row);
                return;
            }
}

void StyleVoiceLayer::comboBoxChanged (juce::ComboBox* box) { StyleStep2LayerBase::comboBoxChanged (box); }

// --- Choosing a voice --------------------------------------------------------------

std::vector<uint32_t> StyleVoiceLayer::acceptedVoiceTypes (const ChannelInfo& channel)
{
    // Drum parts and other parts are offered different sets of voice types.
    if (channel.isDrumPart())
        return { 2, 10 };
    return { 0, 1, 3, 8, 9, 11 };
}

void StyleVoiceLayer::openVoicePicker (int row)
{
    const auto section = shownSection();
    if (section == nullptr || row < 0 || row >= rowCount)
        return;
    const auto channel = section->channels[(size_t) row];
    auto* window = new VoiceSelectWindow (this, 0, acceptedVoiceTypes (*channel));
    juce::Component::SafePointer<VoiceSelectWindow> picker (window);
    showOverlayDialog (window, false, languageManager->translate ("Voice"), juce::Justification::centredLeft, false);
    // showOverlayDialog can end with the picker gone; the SafePointer then reads null and nothing
    // more is set up.
    if (picker == nullptr)
        return;
    picker->buildContent();
    picker->setDelegate (this);
    // The picker's current voice is packed as program * 65536 + lsb * 256 + msb; for example,
    // program 5, lsb 0 and msb 104 give 327784.
    picker->selectVoiceByNumber (channel->program * 65536 + channel->lsb * 256 + channel->msb);
    // Remembered only after the picker is set up; voiceSelected writes to this channel.
    choosingChannel = channel;
}

void StyleVoiceLayer::voiceSelected (VoiceInfoPtr voice)
{
    // A null voice writes nothing, but the channel is still forgotten, the view refreshed and
    // styleModified set.
    if (choosingChannel != nullptr && voice != nullptr)
        choosingChannel->setVoice (voice->key());
    choosingChannel.reset();
    refreshView();
    styleModified = true;
}

void StyleVoiceLayer::applySettingsTo (const std::vector<std::string>& sections)
{
    const auto shown = shownSection();
    if (shown == nullptr)
        return;
    const auto shownName = shown->name();
    for (const auto& name : sections)
    {
        // The shown section is never its own target, and names the style does not contain are
        // skipped.
        if (name == shownName)
            continue;
        const auto target = style->findSection (name);
        if (target == nullptr)
            continue;
        // Channels are paired by index, so channel c of the target takes the voice and destination
        // channel of channel c of the shown section.
        for (size_t c = 0; c < target->channels.size(); ++c)
        {
            target->channels[c]->setVoice (shown->channels[c]->voice());
            target->channels[c]->destChannel = shown->channels[c]->destChannel;
        }
    }
}

// --- Reset and import --------------------------------------------------------------

void StyleVoiceLayer::resetVoices()
{
    const auto section = shownSection();
    if (section == nullptr)
        return;
    // The style file is read again from stylePath only for its destination channels; if it cannot
    // be read, nothing changes.
    const auto fresh = reloadStyleFile (stylePath);
    if (fresh == nullptr)
        return;
    const auto freshSection = fresh->findSection (section->name());
    const auto lists = currentVoiceTable();
    for (size_t c = 0; c < section->channels.size(); ++c)
    {
        // Each channel's voice is taken again from its MIDI data; destination channels are
        // restored only when the reloaded file has a section of the same name.
        section->channels[c]->refreshVoice (lists.get());
        if (freshSection != nullptr)
            section->channels[c]->destChannel = freshSection->channels[c]->destChannel;
    }
    refreshView();
}

void StyleVoiceLayer::importVoiceMap()
{
    if (style == nullptr)
        return;
    FileChoiceRequest request;
    request.title = languageManager->translate ("Open_File");
    request.start = fileForPath (getStyFolder());
    request.patterns = "*.xls;*.xlsx";
    chooseExistingFile (openChooser, request, setStyFolder, [this] (const juce::File& chosen) {
        if (style == nullptr)
            return;
        const auto path = chosen.getFullPathName();
        VoiceMap map;
        // When the reader fails, a warning is shown and the style is left untouched.
        if (workbookReader == nullptr || ! workbookReader (path, map))
        {
            showWarningBox (languageManager->translate ("Error"), languageManager->translate ("Format_Error"), false);
            return;
        }
        // Every channel starts again from the voice its MIDI data selects.
        const auto lists = currentVoiceTable();
        for (const auto& section : style->sections)
            if (section->isUsed())
                for (const auto& channel : section->channels)
                    channel->refreshVoice (lists.get());
        // The remap runs after the refresh, so it maps from the MIDI-selected voices rather than
        // from earlier edits on this page.
        style->remapVoices (map);
        refreshView();
    });
}

// --- Painting ----------------------------------------------------------------------

void StyleVoiceLayer::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xFF3E3E3E));
    // Grid: a line under the header band at y 50, one line per row across the 323-pixel table,
    // column lines from the header down, and a coloured line just above row 8.
    if (w > 0)
        g.fillRect (0, 50, w, 1);
    for (int row = 0; row < rowCount; ++row)
        g.fillRect (0, rowTop (row), 323, 1);
    if (h > 50)
        for (const int x : { 70, 139, 139, 323 })
            g.fillRect (x, 50, 1, h - 50);
    if (w > 0)
    {
        g.setColour (juce::Colour (0xFF2D9C64));
        g.fillRect (0, rowTop (8) - 1, w, 1);
    }
}
