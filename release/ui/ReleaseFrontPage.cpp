/*
 * Lays out the Release page's front page, which has three areas: a band above y = 312 for opening
 * a target, a band below it for creating a target or merging exp files, and a list of recent
 * targets beside them. The tiles start file choosers whose results go to the delegate. Each recent
 * row opens its path through the same delegate. Positions below the line depend on the page
 * height, so populate must run once the page has its size.
 */
#include "release/ui/ReleaseFrontPage.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "platform/FilePaths.h"
#include "release/model/ReleaseManager.h"
#include "release/model/ReleasePageRules.h"
#include "release/ui/ReleaseMergeExpFilesWindow.h"
#include "release/ui/ReleaseWindowPictures.h"
#include "shared/AppFolders.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"

namespace
{
constexpr juce::uint32 green = 0xFF2D9C64, caption = 0xFF909090, folderGrey = 0xFF606060;
constexpr float captionHeight = 22.0f;
constexpr int headingWidth = 80;
constexpr int labelWidth = 120;

juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }

// The chooser starts in the remembered target folder and shows only target files; save switches it
// to a save dialog.
FileChoiceRequest targetRequest (bool save)
{
    FileChoiceRequest request;
    request.title = t (save ? "Save_File" : "Open_File");
    request.start = juce::File (getReleaseTargetFolder());
    request.patterns = juce::String ("*") + ContentFileExtensions::HVTarget;
    request.save = save;
    return request;
}
} // namespace

// --- A recent target ---------------------------------------------------------------------

TargetHistoryListButton::TargetHistoryListButton (const juce::String& targetPath) : path (targetPath) {}

void TargetHistoryListButton::mouseDown (const juce::MouseEvent&)
{
    // The row acts on mouse press rather than on release.
    if (onChosen)
        onChosen (path);
}

void TargetHistoryListButton::paint (juce::Graphics& g)
{
    // The folder as the stored files write it, with its separator.
    const auto name = fileStemOfPath (path);
    // Example: for a path ending in /songs/demo.ext, name is "demo" and full ends in /songs/demo.
    // Both are right-aligned in the same area, and the name is drawn second in the caption colour,
    // over the end of the grey path.
    const auto full = path.dropLastCharacters (fileNameOfPath (path).length()) + name;
    g.setFont (createAppFont (captionHeight));
    g.setColour (juce::Colour (folderGrey));
    fitTextInArea (g, full, 0, 0, getWidth(), getHeight(), juce::Justification::centredRight);
    g.setColour (juce::Colour (caption));
    fitTextInArea (g, name, 0, 0, getWidth(), getHeight(), juce::Justification::centredRight);
}

// --- The front page ----------------------------------------------------------------------

ReleaseFrontPage::ReleaseFrontPage (juce::Component& ownerPage) : owner (ownerPage) { LanguageManager::getInstance(); }

ReleaseFrontPage::~ReleaseFrontPage() = default;

std::unique_ptr<CustomLabel> ReleaseFrontPage::makeLabel (int x, int y, const char* key, int justification)
{
    auto label = std::make_unique<CustomLabel>();
    // 120 wide rather than 90: the longest word of the eight tables ("SAMENVOEGEN")
    // needs more than 90 pixels even at the smallest fitted size.
    label->setBounds (x - labelWidth / 2, y - 15, labelWidth, 30);
    label->setText (t (key), juce::dontSendNotification);
    label->setTextKey (key);
    label->setFont (createAppFont (captionHeight));
    label->setJustification (justification);
    label->setTextColour (caption);
    // Shrinks to stay whole where a language's word is wider than the box.
    label->enableFittedText();
    addAndMakeVisible (*label);
    return label;
}

std::unique_ptr<CustomImageButton> ReleaseFrontPage::makeTile (int x, int y, const char* picture, const char* key)
{
    auto tile = std::make_unique<CustomImageButton>();
    // The 200×193 tile is centred on (x, y). Its only pressed look is the green overlay, and the
    // caption sits 60 pixels below the picture's centre.
    tile->setBounds (x - 100, y - 97, 200, 193);
    tile->setImages (false, false, true, getEmbeddedPicture (picture), 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                     juce::Colours::transparentBlack, {}, 1.0f, juce::Colour (green));
    tile->setFont (createAppFont (captionHeight));
    tile->setJustification (juce::Justification::centred);
    tile->setTextColour (caption);
    tile->addListener (this);
    tile->setText (t (key));
    tile->setTextKey (key);
    tile->setTextOffset (0, 60);
    addAndMakeVisible (*tile);
    return tile;
}

void ReleaseFrontPage::populate()
{
    // a is the middle of the band below the line at 312. For a height of 600, a = 288 × 0.5 + 312
    // = 456. The open row's 156 is the middle of the upper band.
    const int a = (int) ((getHeight() - 312) * 0.5 + 312);
    newLabel = makeLabel (72, a, "NEW", juce::Justification::centred);
    openLabel = makeLabel (72, 156, "OPEN", juce::Justification::centred);
    mergeLabel = makeLabel (640, a, "Release_Mpks_Merge_Main_Title", juce::Justification::centred);

    newTile = makeTile (256, a, ReleasePagePictures::FrontNew, "Release_Target");
    openTile = makeTile (256, 156, ReleasePagePictures::FrontOpen, "Release_Target");
    mergeTile = makeTile (840, a, ReleasePagePictures::FrontMerge, "Release_Exp_File");

    rebuildRecentList();
}

void ReleaseFrontPage::rebuildRecentList()
{
    // Old rows are detached before being destroyed, so the page never holds dangling children.
    for (auto& row : rows)
        removeChildComponent (row.get());
    rows.clear();

    if (! ReleaseManager::exists())
        ReleaseManager::getInstance();
    // The manager is created first if needed. Row i is placed rowHeight × i below rowTop.
    const auto paths = ReleaseManager::getInstance()->getRecentTargets();
    for (size_t i = 0; i < paths.size(); ++i)
    {
        auto row = std::make_unique<TargetHistoryListButton> (paths[i]);
        row->onChosen = [this] (const juce::String& path) {
            // The delegate is looked up at click time, so rows built before a delegate was set
            // still reach it.
            if (delegate != nullptr)
                delegate->openTarget (path);
        };
        row->setBounds (rowX, rowTop + rowHeight * (int) i, rowWidth, rowHeight);
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
}

void ReleaseFrontPage::buttonClicked (juce::Button* button)
{
    if (button == newTile.get())
    {
        // Without a delegate no chooser is shown, since there would be nowhere to send the result.
        if (delegate == nullptr)
            return;
        chooser.choose (targetRequest (true), [this] (const juce::File& chosen) {
            if (chosen == juce::File() || chosen.getFullPathName().isEmpty() || delegate == nullptr)
                return;
            // Only a new target's folder is remembered. Opening a target leaves the remembered
            // folder as it was.
            setReleaseTargetFolder (chosen.getParentDirectory().getFullPathName());
            delegate->createTarget (chosen.getFullPathName());
        });
    }
    else if (button == openTile.get())
    {
        if (delegate == nullptr)
            return;
        chooser.choose (targetRequest (false), [this] (const juce::File& chosen) {
            if (chosen == juce::File() || chosen.getFullPathName().isEmpty() || delegate == nullptr)
                return;
            // A chosen path that is not an existing file shows a warning and is not passed to the
            // delegate.
            if (! chosen.existsAsFile())
            {
                showWarningBox (t ("Error"), t ("File_Not_Exist"), false);
                return;
            }
            delegate->openTarget (chosen.getFullPathName());
        });
    }
    else if (button == mergeTile.get())
    {
        showOverlayDialog (new ReleaseMergeExpFilesWindow(), true, {}, 36, false);
    }
}

void ReleaseFrontPage::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // The green lines sit at the top edge and at 312, the border between the open band and the
    // new/merge band.
    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (green));
        g.fillRect (0, 0, getWidth(), 1);
        g.fillRect (0, 312, getWidth(), 1);
    }
    const auto icon = getEmbeddedPicture (ReleaseWindowPictures::History);
    // The history icon's right edge is at x = 950, centred vertically in a 25-pixel band that
    // starts 5 pixels down. The heading follows from x = 955.
    g.drawImageAt (icon, 950 - icon.getWidth(), (25 - icon.getHeight()) / 2 + 5);
    // Shrunk rather than cut, so that the heading reads whole in every language.
    const auto heading = t ("Release_Target_Recorded_File");
    g.setColour (juce::Colour (caption));
    g.setFont (fontToFit (createAppFont (captionHeight), heading, (float) headingWidth));
    g.drawText (heading, 955, 5, headingWidth, 25, juce::Justification::centredLeft, true);
}
