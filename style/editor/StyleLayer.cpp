/*
 * A three-page wizard for editing a style. Page 1 holds the segment view with Open and Export.
 * Page 2 holds the chord or voice sub-page for the section chosen in the title bar's combo box.
 * Page 3 holds the one-touch settings, and Back, Next and Finish sit at the bottom. buildUi must
 * run after the layer has its final size, since every bound is derived from getWidth and
 * getHeight. Loading replaces the owned StyleData only after closing every Style page dialog, then
 * hands the raw pointer to each child page. Saving writes format 5 and clears styleModified.
 */
#include "style/editor/StyleLayer.h"

#include "style/editor/StyleExportWindow.h"

#include "controls/ApplicationDelegate.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "controls/MissingFileWarning.h"
#include "platform/FilePaths.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "style/editor/StyleDialogs.h"
#include "style/editor/StyleExportWindow.h"
#include "style/editor/StylePictures.h"
#include "style/editor/StyleSectionKeys.h"
#include "style/model/StyleData.h"

namespace
{
constexpr juce::uint32 grey = 0xFF909090;
constexpr juce::uint32 pressedOverlay = 0x802D9C64;
constexpr int tabRadioGroup = 23500;
constexpr int titleLimit = 32;
} // namespace

juce::String styleLoadFailureMessage (const juce::String& path, int result)
{
    // Only a result of -1 is diagnosed further; any other non-zero result reports "Unknown_Error".
    const char* reason = result == -1 ? "Format_Error" : "Unknown_Error";
    if (result == -1)
        switch (findStyleFileProblem (readFileBytes (path)))
        {
            case StyleFileProblem::empty:
            case StyleFileProblem::midiCutShort: reason = "File_Cut_Short_Hint"; break;
            case StyleFileProblem::newerContainer: reason = "File_Version_Too_High_Hint"; break;
            case StyleFileProblem::midiWithoutSections: reason = "Style_File_No_Sections_Hint"; break;
            case StyleFileProblem::other: break;
        }
    auto* lm = LanguageManager::getInstance();
    // The message is part 1, then the path, then part 2, with the reason on its own line.
    return lm->translate ("Release_Warning_File_Error_Part1") + path + lm->translate ("Release_Warning_File_Error_Part2")
           + "\n" + lm->translate (reason);
}

StyleLayer::StyleLayer (MainComponent& owner)
    : languageManager (LanguageManager::getInstance()), mainComponent (owner)
{
}

StyleLayer::~StyleLayer()
{
    // The destructor body runs before the members are destroyed, so dialogs pointing into style
    // close while the document still exists.
    closeDialogs();
}

// --- Building ----------------------------------------------------------------------

std::unique_ptr<CustomImageButton> StyleLayer::makeBottomButton (const char* key, int x)
{
    auto button = std::make_unique<CustomImageButton>();
    setStylePicture (*button, StylePictures::NavButton, juce::Colour (pressedOverlay));
    button->setText (languageManager->translate (key));
    button->setTextKey (key);
    button->setFont (createAppFont (18.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colour (grey));
    // The bottom strip is the last 60 px. A 30 px button at h - 45 leaves 15 px above and below
    // it.
    button->setBounds (x, getHeight() - 45, 78, 30);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void StyleLayer::buildUi()
{
    const int w = getWidth(), h = getHeight();

    titleBar = std::make_unique<StyleTitleBar> (this);
    titleBar->setBounds (0, 0, w, 40);
    titleBar->createButtons();
    addAndMakeVisible (*titleBar);

    titleLabel = std::make_unique<CustomLabel>();
    titleLabel->setFont (createAppFont (18.0f));
    titleLabel->setJustification (juce::Justification::centred);
    titleLabel->setTextColour (juce::Colour (grey));
    titleLabel->setBounds (w / 2 - 300, 0, 600, 40);
    // Hovered for its tooltip (the whole name), while a drag on it still moves the window.
    titleLabel->setClickable (true);
    titleLabel->addMouseListener (titleBar.get(), false);
    addAndMakeVisible (*titleLabel);

    auto makeTitleButton = [this] (std::unique_ptr<juce::ImageButton>& button, const char* picture,
                                   juce::Rectangle<int> bounds) {
        button = std::make_unique<juce::ImageButton>();
        setStylePicture (*button, picture, juce::Colour (pressedOverlay));
        button->setBounds (bounds);
        button->addListener (this);
        // Title bar buttons and tabs are children of titleBar, so their bounds are relative to it.
        titleBar->addAndMakeVisible (*button);
    };
    makeTitleButton (openButton, StylePictures::Open, { w - 120, 10, 22, 20 });
    makeTitleButton (exportButton, StylePictures::Export, { w - 90, 10, 20, 20 });

    auto makeTab = [this] (std::unique_ptr<CustomImageButton>& tab, const char* key, int x) {
        tab = std::make_unique<CustomImageButton>();
        const auto normal = getEmbeddedPicture (StylePictures::Tab);
        tab->setImages (false, false, true, normal, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                        juce::Colours::transparentBlack, getEmbeddedPicture (StylePictures::TabOn), 1.0f,
                        juce::Colours::transparentBlack);
        tab->setText (languageManager->translate (key));
        tab->setTextKey (key);
        tab->setFont (createAppFont (18.0f));
        tab->setJustification (juce::Justification::centred);
        tab->setTextColour (juce::Colour (grey));
        tab->setToggledTextColour (juce::Colour (0xFFFFFFFF));
        // The shared radio group keeps only one of the two tabs toggled.
        tab->setRadioGroupId (tabRadioGroup, juce::dontSendNotification);
        tab->setBounds (x, 9, 102, 32);
        tab->addListener (this);
        titleBar->addAndMakeVisible (*tab);
    };
    makeTab (chordTab, "Chord", 9);
    makeTab (voiceTab, "Voice", 129);

    sectionBoxFrame = std::make_unique<CustomImageButton>();
    setStylePicture (*sectionBoxFrame, StylePictures::SectionFrame);
    sectionBoxFrame->disableClicks();
    // Wide enough for the longest section name of every language beside the arrow.
    sectionBoxFrame->setBounds (w / 2 - 81, 4, 162, 32);
    titleBar->addAndMakeVisible (*sectionBoxFrame);

    sectionBox = std::make_unique<CustomComboBox>();
    sectionBox->setEditableText (false);
    sectionBox->setJustificationType (juce::Justification::centred);
    sectionBox->setFont (createAppFont (18.0f));
    sectionBox->setTextColour (juce::Colour (0xFFFFFFFF));
    sectionBox->openTextColour = juce::Colour (0xFFBC3D59);
    sectionBox->arrowColour = juce::Colour (grey);
    sectionBox->arrowOpenColour = juce::Colour (0xFFBC3D59);
    // The combo box sits 10 px inside the frame on each side (w/2 - 71 against w/2 - 81), clear of
    // the frame's border.
    sectionBox->setBounds (w / 2 - 71, 5, 142, 32);
    sectionBox->addListener (this);
    titleBar->addAndMakeVisible (*sectionBox);

    segmentLayer = std::make_unique<StyleSegmentLayer> (this);
    // Page areas start below the 40 px title bar. At h - 100 tall, they end at h - 60, where the
    // bottom strip begins.
    segmentLayer->setBounds (0, 40, w, h - 100);
    segmentLayer->buildUi();
    addAndMakeVisible (*segmentLayer);

    step2Area = std::make_unique<juce::Component>();
    step2Area->setBounds (0, 40, w, h - 100);
    addAndMakeVisible (*step2Area);
    chordLayer = std::make_unique<StyleChordLayer> (this);
    voiceLayer = std::make_unique<StyleVoiceLayer> (this);
    // The casts give the initializer list one element type for the two different page classes.
    for (StyleStep2LayerBase* page : { (StyleStep2LayerBase*) chordLayer.get(), (StyleStep2LayerBase*) voiceLayer.get() })
    {
        // The pages take step2Area's bounds but are children of this layer, not of step2Area, so
        // showPage must hide them separately.
        page->setBounds (step2Area->getBounds());
        page->buildUi();
        // A section is set before any style is loaded, so each page starts in a defined state.
        page->setSection ("Intro A");
        addAndMakeVisible (*page);
    }

    otsLayer = std::make_unique<StyleOTSLayer> (this);
    // The one-touch page reaches down to h, over the bottom strip. The bottom buttons and labels,
    // added after it, stay in front.
    otsLayer->setBounds (0, 40, w, h - 40);
    otsLayer->createToolButtons();
    otsLayer->createColumnHeaders();
    otsLayer->createSettingLabels();
    otsLayer->createPartButtons();
    otsLayer->createVoiceButtons();
    otsLayer->createVolumeButtons();
    otsLayer->createPanButtons();
    otsLayer->createOctaveBoxes();
    otsLayer->createHarmonyButtons();
    addAndMakeVisible (*otsLayer);

    backButton = makeBottomButton ("Back", 21);
    nextButton = makeBottomButton ("Next", w - 99);
    // Next and Finish share one spot; showPage makes only one of them visible.
    finishButton = makeBottomButton ("Finish", w - 99);

    pageLabel = std::make_unique<CustomLabel>();
    pageLabel->setFont (createAppFont (18.0f));
    pageLabel->setJustification (juce::Justification::centred);
    pageLabel->setTextColour (juce::Colour (grey));
    pageLabel->setBounds (w - 175, h - 45, 90, 30);
    addAndMakeVisible (*pageLabel);

    hintLabel = std::make_unique<CustomLabel>();
    hintLabel->setText (languageManager->translate ("Style_Page1_Hint"), juce::dontSendNotification);
    hintLabel->setTextKey ("Style_Page1_Hint");
    hintLabel->setFont (createAppFont (18.0f));
    hintLabel->setJustification (juce::Justification::centred);
    hintLabel->setTextColour (juce::Colour (0xFFBC3D59));
    hintLabel->setBounds (w / 2 - 300, h - 45, 600, 30);
    addAndMakeVisible (*hintLabel);

    // Sets every control's visibility for the first page.
    showPage (1);
}

void StyleLayer::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xFF151515));
    // Draws the dark bottom strip, a green line under the title bar at y 40, and a grey line along
    // the top of the strip.
    g.fillRect (0, h - 60, w, 60);
    g.setColour (juce::Colour (0xFF2D9C64));
    g.fillRect (0, 40, w, 1);
    g.setColour (juce::Colour (0xFF3E3E3E));
    g.fillRect (0, h - 60, w, 1);
}

// --- Wizard pages ------------------------------------------------------------------

void StyleLayer::showPage (int page)
{
    // A same-page request or one outside 1 to 3 changes nothing, so Back on page 1 and Next on
    // page 3 are ignored.
    if (page == currentPage || page < 1 || page > 3)
        return;
    currentPage = page;
    // On page 2, for example, the label reads "2/3".
    pageLabel->setText (juce::String::formatted ("%d/%d", page, 3), juce::dontSendNotification);

    const bool first = page == 1, second = page == 2, third = page == 3;
    titleLabel->setVisible (first);
    openButton->setVisible (first);
    exportButton->setVisible (first);
    backButton->setVisible (! first);
    nextButton->setVisible (! third);
    finishButton->setVisible (third);
    segmentLayer->setVisible (first);
    if (! first)
        hintLabel->setVisible (false);
    chordTab->setVisible (second);
    voiceTab->setVisible (second);
    step2Area->setVisible (second);
    // step2SubPage survives leaving page 2, so a return shows the last sub-page used.
    chordLayer->setVisible (second && step2SubPage == 0);
    voiceLayer->setVisible (second && step2SubPage == 1);
    sectionBox->setVisible (second);
    sectionBoxFrame->setVisible (second);
    otsLayer->setVisible (third);
    if (second)
        (step2SubPage == 0 ? chordTab : voiceTab)->setToggleState (true, juce::dontSendNotification);
}

void StyleLayer::setStep2SubPage (int subPage)
{
    if (subPage == step2SubPage || subPage < 0 || subPage > 1)
        return;
    step2SubPage = subPage;
    (subPage == 0 ? chordTab : voiceTab)->setToggleState (true, juce::dontSendNotification);
    StyleStep2LayerBase* shown = subPage == 0 ? (StyleStep2LayerBase*) chordLayer.get() : voiceLayer.get();
    StyleStep2LayerBase* hidden = subPage == 0 ? (StyleStep2LayerBase*) voiceLayer.get() : chordLayer.get();
    // The page is refreshed before it is shown, so it reflects the document as it stands.
    shown->refreshView();
    shown->setVisible (true);
    hidden->setVisible (false);
}

// --- Controls ----------------------------------------------------------------------

void StyleLayer::buttonClicked (juce::Button* button)
{
    if (button == openButton.get())
    {
        // Once a style has loaded, styleModified stays set until a save, so Open asks for
        // confirmation.
        if (! styleModified)
        {
            showOpenDialog();
            return;
        }
        // The confirm box answers later, possibly after this layer is gone; the SafePointer makes
        // that case do nothing. Only a result of 1 opens the dialog.
        juce::Component::SafePointer<StyleLayer> self (this);
        showConfirmBox (languageManager->translate ("Confirm"), languageManager->translate ("File_Not_Save"),
                        languageManager->translate ("YES"), languageManager->translate ("NO"), [self] (int result) {
                            if (self != nullptr && result == 1)
                                self->showOpenDialog();
                        });
    }
    else if (button == exportButton.get())
        openExportWindow();
    else if (button == nextButton.get())
    {
        // Next needs a loaded style with its required sections, matching the enabled state
        // loadStyle gives the button.
        if (style != nullptr && style->hasRequiredSections())
            showPage (currentPage + 1);
    }
    else if (button == backButton.get())
        showPage (currentPage - 1);
    else if (button == finishButton.get())
        showSaveDialog();
    else if (button == chordTab.get())
        setStep2SubPage (0);
    else if (button == voiceTab.get())
        setStep2SubPage (1);
}

void StyleLayer::comboBoxChanged (juce::ComboBox* box)
{
    if (box != sectionBox.get())
        return;
    const int id = sectionBox->getSelectedId();
    if (id < 1 || id > (int) styleSectionKeys.size())
        return;
    // Item ids are key positions plus one (see fillSectionBox), so id 1 selects
    // styleSectionKeys[0].
    const std::string name (styleSectionKeys[(size_t) id - 1].name);
    chordLayer->setSection (name);
    voiceLayer->setSection (name);
}

// --- Opening -----------------------------------------------------------------------

void StyleLayer::showOpenDialog()
{
    FileChoiceRequest request;
    request.title = languageManager->translate ("Open_File");
    request.start = fileForPath (getStyFolder (stylePath));
    request.patterns = openPatterns;
    openChooser.choose (request, [this] (const juce::File& chosen) {
        // A dismissed chooser yields an empty File, which is ignored.
        if (chosen != juce::File() && chosen.getFullPathName().isNotEmpty())
            openFile (chosen.getFullPathName(), false);
    });
}

bool StyleLayer::openFile (const juce::String& path, bool fromRelease)
{
    if (! fileToOpenExists (path, fromRelease))
        return false;
    // The folder is remembered before the load, so it is kept even when the load fails.
    setStyFolder (fileForPath (path).getParentDirectory().getFullPathName());
    return loadStyle (path, fromRelease);
}

bool StyleLayer::loadStyle (const juce::String& path, bool fromRelease)
{
    auto loaded = std::make_unique<StyleData>();
    const int result = loaded->load (path, true);
    if (fromRelease)
    {
        // The release page takes only what the keyboard installs: a "V03" container.
        if (result != 0 || loaded->formatCode != 5)
        {
            // Release files get the plain message without the diagnostic hint that
            // styleLoadFailureMessage adds.
            showWarningBox (languageManager->translate ("Error"),
                            languageManager->translate ("Release_Warning_File_Error_Part1") + path
                                + languageManager->translate ("Release_Warning_File_Error_Part2"),
                            false);
            return false;
        }
    }
    else if (result != 0)
    {
        showWarningBox (languageManager->translate ("Error"), styleLoadFailureMessage (path, result), false);
        return false;
    }

    // Dialogs still open hold the old document: they go before it does.
    closeDialogs();
    style = std::move (loaded);
    stylePath = path;

    segmentLayer->setStyle (style.get());
    // Completeness drives both the Next button and the page 1 hint.
    const bool complete = style->hasRequiredSections();
    nextButton->setEnabled (complete);
    hintLabel->setVisible (! complete);
    chordLayer->setStyle (style.get(), path);
    voiceLayer->setStyle (style.get(), path);
    // The combo box is filled after the chord and voice pages receive the style, since its
    // asynchronous notification then calls setSection on both.
    fillSectionBox();
    otsLayer->setStyle (style.get(), path);

    const auto title = titleForFile (path);
    titleLabel->setText (title.text, juce::dontSendNotification);
    titleLabel->setTooltip (title.tooltip);

    styleModified = true;
    // A release load returns to page 1; other loads stay on the page currently shown.
    if (fromRelease)
        showPage (1);
    return true;
}

void StyleLayer::fillSectionBox()
{
    sectionBox->clear (juce::dontSendNotification);
    for (size_t i = 0; i < styleSectionKeys.size(); ++i)
    {
        // Unused sections are skipped, but ids keep their key positions. If key 1 is unused, the
        // ids run 1, 3, and so on.
        if (! style->isSectionUsed (styleSectionKeys[i].name))
            continue;
        const int id = (int) i + 1;
        sectionBox->addItem (languageManager->translate (styleSectionKeys[i].key), id);
        sectionBox->addItemKey (styleSectionKeys[i].key, id);
    }
    // Both step-two pages follow once the notification arrives.
    if (sectionBox->getNumItems() > 0)
        sectionBox->setSelectedItemIndex (0, juce::sendNotificationAsync);
}

StyleLayer::Title StyleLayer::titleForFile (const juce::String& path)
{
    // Split at the file name's last dot, so a dot in a folder name never counts.
    const auto name = fileNameOfPath (path);
    const int dot = name.lastIndexOfChar ('.');
    auto base = dot < 0 ? name : name.substring (0, dot);
    const auto extension = dot < 0 ? juce::String() : name.substring (dot + 1);
    auto join = [&extension] (const juce::String& b) { return extension.isEmpty() ? b : b + "." + extension; };

    Title title;
    title.tooltip = join (base);
    // titleLimit counts base, dot and extension. A 40-character base with "sty" gives 44 > 32, so
    // the base is cut to 32 - 1 - 3 = 28 characters plus "...". The tooltip keeps the full name.
    // jmax handles extensions over 31 characters by leaving only "...".
    if (base.length() + 1 + extension.length() > titleLimit)
        base = base.substring (0, juce::jmax (0, titleLimit - 1 - extension.length())) + "...";
    title.text = join (base);
    return title;
}

// --- Saving ------------------------------------------------------------------------

juce::String StyleLayer::proposedSavePath (const juce::String& path)
{
    const auto name = fileNameOfPath (path);
    const int dot = name.lastIndexOfChar ('.');
    // The folder part keeps its trailing separator, so "d/Pop.prs" becomes "d/Pop.sty".
    const auto folder = path.substring (0, path.length() - name.length());
    return folder + (dot < 0 ? juce::String() : name.substring (0, dot)) + ".sty";
}

void StyleLayer::showSaveDialog()
{
    FileChoiceRequest request;
    request.title = languageManager->translate ("Save_File");
    request.start = fileForPath (proposedSavePath (stylePath));
    request.patterns = "*.sty";
    request.save = true;
    saveChooser.choose (request, [this] (const juce::File& chosen) {
        if (chosen == juce::File() || chosen.getFullPathName().isEmpty())
            return;
        // The folder is remembered whether or not the save then succeeds.
        setStyFolder (chosen.getParentDirectory().getFullPathName());
        saveStyle (chosen.getFullPathName());
    });
}

bool StyleLayer::saveStyle (const juce::String& path)
{
    // Format code 5 is the same one loadStyle requires from release files. A successful save
    // clears styleModified, so a following Open skips the confirmation.
    if (style != nullptr && style->save (path, 5))
    {
        styleModified = false;
        return true;
    }
    showWarningBox (languageManager->translate ("Error"), languageManager->translate ("Save_Failed"), false);
    return false;
}

// --- Other windows -----------------------------------------------------------------

void StyleLayer::openExportWindow()
{
    if (style == nullptr)
        return;
    // The window is handed to showOverlayDialog; closing it through closeEnclosingOverlay deletes
    // it along with its overlay.
    auto* window = new StyleExportWindow (this);
    window->buildContent();
    window->setStyle (style.get(), stylePath);
    showOverlayDialog (window, true, languageManager->translate ("Export"), juce::Justification::centred, false);
}

void StyleLayer::refreshVoiceNames()
{
    if (style == nullptr)
        return;
    // One snapshot of the voice list for the whole refresh.
    const auto lists = currentVoiceTable();
    for (const auto& setting : style->otsSettings)
        for (const auto& layer : setting->layers)
            layer->refreshVoice (lists.get());
    voiceLayer->refreshView();
    otsLayer->refreshView();
}

void StyleLayer::refreshStepPages()
{
    chordLayer->refreshView();
    voiceLayer->refreshView();
    otsLayer->refreshView();
}

void StyleLayer::closeDialogs()
{
    // The overlays stand over the main window's content; without a main
    // window (tests) over the page's parent.
    if (auto* application = ApplicationDelegate::current())
        if (auto* window = application->getMainComponentHolder())
            if (auto* content = window->getContentComponent())
                closeStylePageDialogs (*content);
    // Both hosts are swept, so Style page dialogs over either one close.
    if (auto* parent = getParentComponent())
        closeStylePageDialogs (*parent);
}
