/*
 * Lays out the conversion window from the rowTops and rowTexts tables: one caption, one path label
 * and one browse button per row, plus a centred Convert button. Browse opens a chooser for its row
 * and writes the chosen path into that row's label. Convert reads all four labels back through
 * getPaths and hands them to a new VoiceConvertWaitingWindow, which deletes itself.
 * showVoiceConvertWindow creates the window, can fill the sound-bank row, and shows it as an
 * overlay dialog over a host window.
 */
#include "voice/select/VoiceConvertWindow.h"

#include "controls/ApplicationDelegate.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/FolderSettings.h"
#include "voice/select/VoiceConvertWaitingWindow.h"

namespace
{
// Top edge of each row in Row order. The constructor reads rowCount entries, while paint draws a
// box for every entry.
constexpr int rowTops[] = { 40, 140, 240, 340 };
constexpr int rowHeight = 50;
constexpr juce::uint32 pathBoxColour = 0xFF151515;
constexpr juce::uint32 pathFrameColour = 0xFF3E3E3E;
constexpr juce::uint32 captionColour = 0xFF909090;
constexpr juce::uint32 pressedOverlay = 0x802D9C64; // the green at half opacity

namespace Pictures
{
inline constexpr const char* Browse = "convert_browse_png"; // 60 x 50
inline constexpr const char* Convert = "convert_button_png"; // 180 x 40
} // namespace Pictures

struct RowText
{
    const char* caption;
    const char* chooserTitle;
    const char* pattern;
};
// Indexed by row in Row order: the caption, the chooser title and the pattern passed to the
// chooser.
constexpr RowText rowTexts[] = {
    { "SoundBank:", "choose SoundBank", "*.lst" },
    { "VoiceTable:", "choose VoiceTable", "*.bin" },
    { "VoiceTableName:", "choose VoiceTableName", "*.bin" },
    { "Output Folder:", "choose Output Folder", "*.bin" },
};

void setPicture (juce::ImageButton& button, const char* picture)
{
    button.setImages (false, false, true, getEmbeddedPicture (picture), 1.0f, juce::Colours::transparentBlack, {},
                      1.0f, juce::Colours::transparentBlack, {}, 1.0f, juce::Colour (pressedOverlay));
}
} // namespace

VoiceConvertWindow::VoiceConvertWindow (juce::Component* ownerComponent) : owner (ownerComponent)
{
    // Each row: caption right-aligned at x 0 to 180, path at 220 to 610 and shortened to fit,
    // browse button at 650 to 710. Paint draws the box behind the path from 200 to 630.
    for (int row = 0; row < rowCount; ++row)
    {
        const int y = rowTops[row];
        auto& caption = captions[(size_t) row];
        caption = std::make_unique<CustomLabel>();
        caption->setText (rowTexts[row].caption, juce::dontSendNotification);
        caption->setJustification (juce::Justification::centredRight);
        caption->setFont (createAppFont (20.0f));
        caption->setTextColour (captionColour);
        caption->setBounds (0, y, 180, rowHeight);
        addAndMakeVisible (*caption);

        auto& path = pathLabels[(size_t) row];
        path = std::make_unique<CustomLabel>();
        path->setJustification (juce::Justification::centredLeft);
        path->setFont (createAppFont (16.0f));
        path->setTextColour (0xFFFFFFFF);
        path->enableShortenedText();
        path->setBounds (220, y, 390, rowHeight);
        addAndMakeVisible (*path);

        auto& browseButton = browseButtons[(size_t) row];
        browseButton = std::make_unique<CustomImageButton>();
        setPicture (*browseButton, Pictures::Browse);
        browseButton->setBounds (650, y, 60, rowHeight);
        browseButton->addListener (this);
        addAndMakeVisible (*browseButton);
    }

    convertButton = std::make_unique<CustomImageButton>();
    setPicture (*convertButton, Pictures::Convert);
    convertButton->setText ("Convert");
    convertButton->setFont (createAppFont (22.0f));
    convertButton->setJustification (juce::Justification::centred);
    convertButton->setTextColour (juce::Colour (0xFFFFFFFF));
    // (800 - 180) / 2 = 310 centres the button horizontally.
    convertButton->setBounds ((windowWidth - 180) / 2, 440, 180, 40);
    convertButton->addListener (this);
    addAndMakeVisible (*convertButton);

    setSize (windowWidth, windowHeight);
}

VoiceConvertWindow::~VoiceConvertWindow()
{
    // Listeners are removed in the body, which runs before the unique_ptr members destroy the
    // buttons.
    for (auto& button : browseButtons)
        button->removeListener (this);
    convertButton->removeListener (this);
}

void VoiceConvertWindow::paint (juce::Graphics& g)
{
    // A dark box 430 wide from x 200 sits behind each path label, with a one-pixel frame one pixel
    // outside it on every side.
    for (const int y : rowTops)
    {
        g.setColour (juce::Colour (pathBoxColour));
        g.fillRect (200, y, 430, rowHeight);
        g.setColour (juce::Colour (pathFrameColour));
        g.drawRect (199, y - 1, 432, rowHeight + 2, 1);
    }
}

void VoiceConvertWindow::buttonClicked (juce::Button* button)
{
    // Convert returns early; otherwise a scan over the rows finds which browse button was clicked.
    if (button == convertButton.get())
    {
        convert();
        return;
    }
    for (int row = 0; row < rowCount; ++row)
        if (button == browseButtons[(size_t) row].get())
            browse (row);
}

VoiceConversionPaths VoiceConvertWindow::getPaths() const
{
    // Labels are read in Row order, so a row that was never filled gives an empty text.
    return { pathLabels[soundBankRow]->getText(), pathLabels[voiceTableRow]->getText(),
             pathLabels[voiceTableNameRow]->getText(), pathLabels[outputFolderRow]->getText() };
}

void VoiceConvertWindow::browse (int row)
{
    FileChoiceRequest request;
    request.title = rowTexts[row].chooserTitle;
    request.start = juce::File (getInstFolder());
    request.patterns = rowTexts[row].pattern;
    // Only the Output Folder row asks for a folder; the others filter by their row's pattern.
    request.chooseFolder = row == outputFolderRow;
    chooser.choose (request, [this, row] (const juce::File& chosen)
    {
        const juce::String path = chosen.getFullPathName();
        // An empty full path leaves both the row and the stored folder unchanged.
        if (path.isEmpty())
            return;
        pathLabels[(size_t) row]->setText (path, juce::dontSendNotification);
        // For the output row the stored folder becomes the chosen folder itself, for the other
        // rows the chosen file's parent. The next browse of any row then starts there.
        setInstFolder (row == outputFolderRow ? path : chosen.getParentDirectory().getFullPathName());
    });
}

void VoiceConvertWindow::convert()
{
    const auto paths = getPaths();
    // The waiting window is not kept here. This window stays open with its paths for another run.
    auto* waiting = new VoiceConvertWaitingWindow (paths.soundBankList, paths.voiceTable, paths.voiceTableName,
                                                   paths.outputFolder);
    waiting->launchThread();
}

void VoiceConvertWindow::setPath (int row, const juce::String& path)
{
    if (row >= 0 && row < rowCount)
        pathLabels[(size_t) row]->setText (path, juce::dontSendNotification);
}

CustomDialogComponent* showVoiceConvertWindow (juce::Component* owner, const juce::String& soundBankList)
{
    auto* window = new VoiceConvertWindow (owner);
    // An empty soundBankList leaves the first row blank.
    if (soundBankList.isNotEmpty())
        window->setPath (VoiceConvertWindow::soundBankRow, soundBankList);
    // The owner's own window when it sits in one, else the application's main window.
    auto* host = owner != nullptr ? dynamic_cast<juce::DocumentWindow*> (owner->getTopLevelComponent()) : nullptr;
    // If the owner is null or is not inside a DocumentWindow, the application's main component
    // holder is used. With no current application, host stays null and is passed on as it is.
    if (host == nullptr)
        if (auto* application = ApplicationDelegate::current())
            host = application->getMainComponentHolder();
    return showOverlayDialogOver (host, window, true, "Voice Convert", juce::Justification::centred, false);
}
