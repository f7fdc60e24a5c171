/*
 * Builds and drives the chord-table grid: one row per channel of the shown section, with combo
 * boxes, caption buttons and paired mute pictures in columns 3 to 11, to the right of the base
 * layer's columns. refreshView copies each channel's source root and type, middle-range settings
 * and mute flags into the controls. comboBoxChanged writes box choices back to the same fields,
 * while the caption and mute buttons open dialogs whose callbacks refresh the grid and mark the
 * style modified. The tool buttons load and save .scp files, reset the section from its style file
 * and start the copy that applySettingsTo performs.
 */
#include "style/editor/StyleChordLayer.h"

#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "platform/FilePaths.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "shared/TextUtils.h"
#include "style/editor/StyleFileReload.h"
#include "style/editor/StylePictures.h"
#include "style/model/StyleData.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 textGrey = 0xFF909090;
constexpr juce::uint32 lineGrey = 0xFF3E3E3E;
constexpr juce::uint32 green = 0xFF2D9C64;

// The chord root column is a little wider than the others' headers need: its
// header's longest word ("Fondamentale") must stand whole.
const Step2ColumnTable chordColumns { 0, 70, 139, 139, 216, 324, 448, 616, 685, 754, 823, 940, 1110 };

// There is one header key per own column, in column order: entry i labels column firstOwnColumn +
// i, so "Chord_Root" heads column 3 and "Retrigger_Rule" heads column 11. The column constants
// below must keep this order.
constexpr const char* columnKeys[] = { "Chord_Root", "Chord_Type", "Root_Trans_Rule", "Type_Trans_Rule", "Root_Mute",
                                       "Type_Mute",  "Root_Limit", "Note_Range",      "Retrigger_Rule" };
constexpr int firstOwnColumn = 3;
constexpr int chordRootColumn = 3, chordTypeColumn = 4, transposeRuleColumn = 5, transposeTableColumn = 6,
              rootMuteColumn = 7, typeMuteColumn = 8, highKeyColumn = 9, noteRangeColumn = 10, retriggerColumn = 11;

// The cancel types; every type that is neither minor nor cancel counts as major.
constexpr int cancelType = 37, cancel2Type = 38;

juce::String rangeCaption (const TransposeSettings& range)
{
    return noteNumberToName (range.noteLow) + "-" + noteNumberToName (range.noteHigh);
}
} // namespace

// A flag of 0 marks a type as muted. Types below cancelType count as minor or major, and the two
// cancel types count apart. "All" needs every type muted, both cancels included. All minor types
// with no major give "Minor", or "MinorAndCancels" if one or both cancels are muted; the major
// case works the same way. With no minor or major muted, the cancel keys say which cancels are
// muted. Every other mix, such as all minor types plus one major, gives an empty key.
std::string typeMuteSummaryKey (const ChordTypeFlags& flags)
{
    int minor = 0, major = 0;
    const bool cancel = flags[cancelType] == 0, cancel2 = flags[cancel2Type] == 0;
    for (int t = 0; t < cancelType; ++t)
        if (flags[(size_t) t] == 0)
            ++(StyleDefinitions::isMinorChordType (t) ? minor : major);
    const int cancels = (cancel ? 1 : 0) + (cancel2 ? 1 : 0);
    constexpr int minorCount = (int) StyleDefinitions::MinorChordTypes.size();
    constexpr int majorCount = cancelType - minorCount;

    if (minor == minorCount && major == majorCount && cancels == 2)
        return "All";
    if (minor == minorCount && major == 0)
        return cancels == 0 ? "Minor" : "MinorAndCancels";
    if (major == majorCount && minor == 0)
        return cancels == 0 ? "Major" : "MajorAndCancels";
    if (minor == 0 && major == 0)
    {
        if (cancel && cancel2)
            return "CancelAndCancel2";
        if (cancel2)
            return "TypeCancel2";
        if (cancel)
            return "TypeCancel";
    }
    return {};
}

// Only codes listed in chordTypeDisplayOrder can appear, and a set with nothing muted gives an
// empty string.
juce::String mutedChordTypeNames (const ChordTypeFlags& flags)
{
    juce::StringArray names;
    for (const int code : chordTypeDisplayOrder)
        if (flags[(size_t) code] == 0)
            names.add (juce::String (std::string (StyleDefinitions::chordTypeNames[(size_t) code])));
    return names.joinIntoString (", ");
}

StyleChordLayer::StyleChordLayer (juce::Component* ownerComponent) : StyleStep2LayerBase (ownerComponent) {}

StyleChordLayer::~StyleChordLayer() = default;

int StyleChordLayer::columnLeft (int column) const
{
    // The table has thirteen entries, so column -1 clamps to x 0 and any column past 12 clamps to
    // 1110, the grid's right edge. Columns 2 and 3 both start at 139, which leaves column 2 with
    // no width.
    return chordColumns[(size_t) juce::jlimit (0, (int) chordColumns.size() - 1, column)];
}

void StyleChordLayer::buildUi()
{
    // The base layer's UI comes first, then the own columns left to right. retriggerBoxes, built
    // last, is what refreshView checks to know the grid is complete.
    StyleStep2LayerBase::buildUi();
    createChordRootColumn();
    createChordTypeColumn();
    createTransposeRuleColumn();
    createTransposeTableColumn();
    createRootMuteColumn();
    createTypeMuteColumn();
    createHighKeyColumn();
    createNoteRangeColumn();
    createRetriggerRuleColumn();
}

void StyleChordLayer::createToolButtons() { StyleStep2LayerBase::createToolButtons(); }

void StyleChordLayer::createColumnHeaders()
{
    StyleStep2LayerBase::createColumnHeaders();
    for (int i = 0; i < (int) std::size (columnKeys); ++i)
        createColumnHeader (firstOwnColumn + i, columnKeys[i]);
}

// --- Controls ----------------------------------------------------------------------

CustomComboBox* StyleChordLayer::addBox (juce::OwnedArray<CustomComboBox>& list, int row, int column)
{
    // The list owns the box. Rows are added in order, so a row's control sits at the same index in
    // every list.
    auto* box = list.add (new CustomComboBox());
    setStep2BoxLook (*box);
    box->setBounds (cellBounds (row, column));
    box->addListener (this);
    addAndMakeVisible (box);
    return box;
}

void StyleChordLayer::addNoteNameItems (CustomComboBox& box)
{
    // Item IDs are the value plus one because a JUCE ComboBox reserves ID 0 for no selection:
    // value 0 becomes ID 1, and comboBoxChanged subtracts the one again.
    for (int value = 0; value < 12; ++value)
        box.addItem (juce::String (noteNameText (value)), value + 1);
}

void StyleChordLayer::addTranslatedItems (CustomComboBox& box, int count, std::string (*key) (int),
                                          juce::String (*text) (int))
{
    // Values with no text are skipped, but later items still get value plus one as their ID, so
    // the ID-to-value mapping holds across the gap.
    for (int value = 0; value < count; ++value)
    {
        const auto itemText = text (value);
        if (itemText.isEmpty())
            continue;
        box.addItem (itemText, value + 1);
        box.addItemKey (key (value), value + 1);
    }
}

CustomImageButton* StyleChordLayer::addCaptionButton (juce::OwnedArray<CustomImageButton>& list, int row, int column,
                                                      const juce::String& caption)
{
    auto* button = list.add (new CustomImageButton());
    button->setText (caption);
    button->setFont (createAppFont (18.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colour (textGrey));
    button->setBounds (cellBounds (row, column));
    button->addListener (this);
    addAndMakeVisible (button);
    return button;
}

void StyleChordLayer::addMuteCell (juce::OwnedArray<CustomImageButton>& blanks,
                                   juce::OwnedArray<CustomImageButton>& marks, int row, int column)
{
    // Both pictures share one 68 by 29 rectangle centred in the cell. refreshView shows exactly
    // one of them, and either one opens the same dialog.
    const auto bounds = centredBounds (row, column, 68, 29);
    for (auto* list : { &blanks, &marks })
    {
        auto* button = list->add (new CustomImageButton());
        setStylePicture (*button, list == &blanks ? StylePictures::MuteBlank : StylePictures::MuteMark);
        button->setBounds (bounds);
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

void StyleChordLayer::createChordRootColumn()
{
    for (int row = 0; row < rowCount; ++row)
        addNoteNameItems (*addBox (chordRootBoxes, row, chordRootColumn));
}

void StyleChordLayer::createChordTypeColumn()
{
    for (int row = 0; row < rowCount; ++row)
        addCaptionButton (chordTypeButtons, row, chordTypeColumn, "xx");
}

void StyleChordLayer::createTransposeRuleColumn()
{
    // Rule 2 is stored by some styles but not offered.
    for (int row = 0; row < rowCount; ++row)
        addTranslatedItems (*addBox (transposeRuleBoxes, row, transposeRuleColumn), 2, transposeRuleKey,
                            transposeRuleText);
}

void StyleChordLayer::createTransposeTableColumn()
{
    // Tables 11 to 14 likewise.
    for (int row = 0; row < rowCount; ++row)
        addTranslatedItems (*addBox (transposeTableBoxes, row, transposeTableColumn), 11, transposeTableKey,
                            transposeTableText);
}

void StyleChordLayer::createRootMuteColumn()
{
    for (int row = 0; row < rowCount; ++row)
        addMuteCell (rootMuteBlanks, rootMuteMarks, row, rootMuteColumn);
}

void StyleChordLayer::createTypeMuteColumn()
{
    for (int row = 0; row < rowCount; ++row)
        addMuteCell (typeMuteBlanks, typeMuteMarks, row, typeMuteColumn);
}

void StyleChordLayer::createHighKeyColumn()
{
    for (int row = 0; row < rowCount; ++row)
        addNoteNameItems (*addBox (highKeyBoxes, row, highKeyColumn));
}

void StyleChordLayer::createNoteRangeColumn()
{
    for (int row = 0; row < rowCount; ++row)
        addCaptionButton (noteRangeButtons, row, noteRangeColumn, "x-x");
}

void StyleChordLayer::createRetriggerRuleColumn()
{
    // Rule 5 likewise.
    for (int row = 0; row < rowCount; ++row)
        addTranslatedItems (*addBox (retriggerBoxes, row, retriggerColumn), 5, retriggerRuleKey, retriggerRuleText);
}

// --- Showing a section --------------------------------------------------------------

void StyleChordLayer::showValue (CustomComboBox& box, int value)
{
    // The change comes back through comboBoxChanged, which stores it again and
    // flags the style: showing a section may mark it modified.
    if (value >= 0 && value < 0x7FFF && box.indexOfItemId (value + 1) >= 0)
        box.setSelectedId (value + 1, juce::sendNotificationAsync);
}

void StyleChordLayer::refreshView()
{
    if (style == nullptr)
        return;
    StyleStep2LayerBase::refreshView();
    const auto section = shownSection();
    // A short retriggerBoxes list means buildUi has not finished the grid. In that case, or with
    // no shown section, only the base refresh above has run.
    if (section == nullptr || retriggerBoxes.size() < rowCount)
        return;
    for (int row = 0; row < rowCount; ++row)
    {
        // Row n shows channel n, so the section must hold at least rowCount channels.
        const auto& channel = *section->channels[(size_t) row];
        const auto& range = channel.middleRange;

        showValue (*chordRootBoxes[row], channel.sourceRoot);
        const int type = channel.sourceChordType;
        // Only codes below cancelType get a caption; a cancel type or an out-of-range value leaves
        // the button blank.
        chordTypeButtons[row]->setText (type >= 0 && type < cancelType
                                            ? juce::String (std::string (StyleDefinitions::chordTypeNames[(size_t) type]))
                                            : juce::String());
        showValue (*transposeRuleBoxes[row], range.rule);
        showValue (*transposeTableBoxes[row], range.table);

        juce::StringArray mutedRoots;
        // A root flag of 0 means muted. With roots 0 and 7 muted, the mark shows and its tooltip
        // lists those two note names joined by ", ". With none muted, the blank shows and its
        // tooltip is left as it was.
        for (int root = 0; root < 12; ++root)
            if (channel.rootFlags[(size_t) root] == 0)
                mutedRoots.add (juce::String (noteNameText (root)));
        rootMuteMarks[row]->setVisible (! mutedRoots.isEmpty());
        rootMuteBlanks[row]->setVisible (mutedRoots.isEmpty());
        if (! mutedRoots.isEmpty())
            rootMuteMarks[row]->setTooltip (mutedRoots.joinIntoString (", "));

        const auto& typeFlags = channel.chordTypeFlags;
        const bool anyTypeMuted = std::find (typeFlags.begin(), typeFlags.end(), uint8_t (0)) != typeFlags.end();
        typeMuteMarks[row]->setVisible (anyTypeMuted);
        typeMuteBlanks[row]->setVisible (! anyTypeMuted);
        // This shows the translated key when there is one and the plain text otherwise, and it
        // records the key, which stays empty in the plain case.
        auto setTooltip = [] (CustomImageButton& button, const std::string& key, const juce::String& plain) {
            button.setTooltip (key.empty() ? plain : LanguageManager::getInstance()->translate (key));
            button.setTooltipKey (key);
        };
        // An unmuted channel's blank gets the "Empty" key; a muted set gets its group's key
        // whenever typeMuteSummaryKey finds one.
        if (! anyTypeMuted)
            setTooltip (*typeMuteBlanks[row], "Empty", {});
        else
            // A set no group names lists its types.
            setTooltip (*typeMuteMarks[row], typeMuteSummaryKey (typeFlags), mutedChordTypeNames (typeFlags));

        showValue (*highKeyBoxes[row], range.highKey);
        noteRangeButtons[row]->setText (rangeCaption (range));
        showValue (*retriggerBoxes[row], range.retrigger);
    }
}

// --- Editing -----------------------------------------------------------------------

void StyleChordLayer::comboBoxChanged (juce::ComboBox* box)
{
    // The base layer handles its own boxes first. A box with no selection yields -1, and that
    // value is never stored.
    StyleStep2LayerBase::comboBoxChanged (box);
    const auto section = shownSection();
    const int value = box->getSelectedId() - 1;
    if (section == nullptr || value < 0)
        return;
    // Only a box from this layer's columns stores a value and marks the style modified; any other
    // box runs through the loop without a match.
    for (int row = 0; row < rowCount; ++row)
    {
        auto& channel = *section->channels[(size_t) row];
        auto& range = channel.middleRange;
        if (box == chordRootBoxes[row])
            channel.sourceRoot = value;
        else if (box == transposeRuleBoxes[row])
            range.rule = value;
        else if (box == transposeTableBoxes[row])
            range.table = value;
        else if (box == highKeyBoxes[row])
            range.highKey = static_cast<uint8_t> (value);
        else if (box == retriggerBoxes[row])
            range.retrigger = value;
        else
            continue;
        styleModified = true;
        return;
    }
}

void StyleChordLayer::buttonClicked (juce::Button* button)
{
    // The base layer sees every click first. Tool buttons are then matched before the per-row
    // buttons.
    StyleStep2LayerBase::buttonClicked (button);
    if (style == nullptr)
        return;
    if (button == loadButton.get())
        loadChordTableFile();
    else if (button == saveButton.get())
        saveChordTableFile();
    else if (button == copyToButton.get())
        openApplySettingsDialog();
    else if (button == resetButton.get())
        resetSection();
    else
        for (int row = 0; row < chordTypeButtons.size(); ++row)
        {
            // Both pictures of a mute cell open the same dialog, so a channel with nothing muted
            // can still be edited.
            if (button == chordTypeButtons[row])
                openChordTypeDialog (row);
            else if (button == rootMuteMarks[row] || button == rootMuteBlanks[row])
                openRootMuteDialog (row);
            else if (button == typeMuteMarks[row] || button == typeMuteBlanks[row])
                openTypeMuteDialog (row);
            else if (button == noteRangeButtons[row])
                openNoteRangeDialog (row);
            else
                continue;
            return;
        }
}

void StyleChordLayer::warn (const char* key) const
{
    showWarningBox (languageManager->translate ("Error"), languageManager->translate (key), false);
}

void StyleChordLayer::loadChordTableFile()
{
    FileChoiceRequest request;
    request.title = languageManager->translate ("Open_File");
    request.start = fileForPath (getStyScpFolder());
    request.patterns = "*.scp";
    // A failed load, or no style by the time the file is chosen, shows "Format_Error" and leaves
    // the view as it is.
    chooseExistingFile (openChooser, request, setStyScpFolder, [this] (const juce::File& chosen) {
        // Loading alone leaves the modified flag as it is.
        if (style != nullptr && style->loadCasmFile (chosen.getFullPathName()))
            refreshView();
        else
            warn ("Format_Error");
    });
}

void StyleChordLayer::saveChordTableFile()
{
    FileChoiceRequest request;
    request.title = languageManager->translate ("Save_File");
    request.start = fileForPath (joinPath (getStyScpFolder(), baseName + ".scp"));
    request.patterns = "*.scp";
    request.save = true;
    saveChooser.choose (request, [this] (const juce::File& chosen) {
        const auto path = chosen.getFullPathName();
        // An empty file or path is taken as a cancelled choice and changes nothing.
        if (chosen == juce::File() || path.isEmpty())
            return;
        // The folder is remembered before the save, so it is kept even when the save fails.
        setStyScpFolder (chosen.getParentDirectory().getFullPathName());
        if (style == nullptr || ! style->saveCasmFile (path))
            warn ("Save_Failed");
    });
}

void StyleChordLayer::resetSection()
{
    // A file that has gone or no longer reads must not put the built-in chord
    // tables in place of the user's settings.
    const auto scratch = reloadStyleFile (stylePath);
    if (scratch == nullptr)
        return;
    const auto shown = shownSection();
    // Only the section with the shown name is copied back from the reloaded file. If either side
    // lacks it, nothing is copied, but the view is still refreshed.
    if (const auto saved = scratch->findSection (sectionName); shown != nullptr && saved != nullptr)
        shown->copyChannelSettings (*saved);
    refreshView();
}

void StyleChordLayer::applySettingsTo (const std::vector<std::string>& sections)
{
    const auto shown = shownSection();
    if (shown == nullptr)
        return;
    // The shown section itself is skipped, and names the style does not hold are ignored. Each
    // section that is found gets the shown section's channel settings.
    for (const auto& name : sections)
        if (name != sectionName)
            if (const auto target = style->findSection (name))
                target->copyChannelSettings (*shown);
}

// --- Dialogs -----------------------------------------------------------------------

void StyleChordLayer::openChordTypeDialog (int row)
{
    // Each dialog is built, given this layer as its delegate and pointed at the row's channel
    // before it is shown. Its change callback returns to one of the Changed methods below.
    auto* window = new StyleChordTypeWindow (this);
    window->buildContent();
    window->setDelegate (this);
    window->setChannel (style, sectionName, row);
    showOverlayDialog (window, true, languageManager->translate ("Select_Chords"), juce::Justification::centred, false);
}

void StyleChordLayer::openRootMuteDialog (int row)
{
    auto* window = new StyleRootMuteWindow (this);
    window->buildContent();
    window->setDelegate (this);
    window->setChannel (style, sectionName, row);
    showOverlayDialog (window, true, languageManager->translate ("Mute_On_Selected_Roots"),
                       juce::Justification::centred, false);
}

void StyleChordLayer::openTypeMuteDialog (int row)
{
    auto* window = new StyleTypeMuteWindow (this);
    window->buildContent();
    window->setDelegate (this);
    window->setChannel (style, sectionName, row);
    showOverlayDialog (window, true, languageManager->translate ("Mute_On_Selected_Chords"),
                       juce::Justification::centred, false);
}

void StyleChordLayer::openNoteRangeDialog (int row)
{
    auto* window = new StyleNoteRangeWindow (this);
    window->buildContent();
    window->setDelegate (this);
    // Shown first: the channel's range becomes the overlay's title. Without a
    // main window the overlay deletes the dialog at once.
    juce::Component::SafePointer<StyleNoteRangeWindow> shown (window);
    showOverlayDialog (window, true, languageManager->translate ("Note_Range"), juce::Justification::centred, false);
    // This is skipped when the overlay has already deleted the dialog, which the SafePointer
    // reports as null.
    if (shown != nullptr)
        shown->setChannel (style, sectionName, row);
}

void StyleChordLayer::chordTypeChanged()
{
    // Each dialog callback redraws the grid from the model first and then flags the style as
    // modified.
    refreshView();
    styleModified = true;
}

void StyleChordLayer::rootMuteChanged()
{
    refreshView();
    styleModified = true;
}

void StyleChordLayer::typeMuteChanged()
{
    refreshView();
    styleModified = true;
}

void StyleChordLayer::noteRangeChanged()
{
    refreshView();
    styleModified = true;
}

// --- Painting ----------------------------------------------------------------------

void StyleChordLayer::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    g.setColour (juce::Colour (lineGrey));
    // Draws the header line at y 50 across the full width. Each row's top line stops at 1110, the
    // table's right edge.
    if (width > 0)
        g.fillRect (0, 50, width, 1);
    for (int row = 0; row < rowCount; ++row)
        g.fillRect (0, rowTop (row), chordColumns.back(), 1);
    // Vertical lines start from the second entry, which skips x 0, and run from the header line
    // down; the repeated 139 draws one line twice.
    if (height > 50)
        for (size_t i = 1; i < chordColumns.size(); ++i)
            g.fillRect (chordColumns[i], 50, 1, height - 50);
    // Parts channels 1-8 from 9-16.
    g.setColour (juce::Colour (green));
    // rowTop (8) is the top of the ninth row, so the green line sits one pixel above it.
    if (width > 0)
        g.fillRect (0, rowTop (8) - 1, width, 1);
}
