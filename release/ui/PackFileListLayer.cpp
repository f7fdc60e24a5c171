/*
 * Runs the release page: a title strip for opening, creating, saving and merging targets; tools
 * and filters above a pack list and a content list; an export page; and a front page. showView
 * switches between these by visibility. buildLayout must run once the page has its size, since
 * every position is worked out from getWidth and getHeight. Long work runs in a
 * ReleaseWaitingWindow started through launch with this page as delegate, and its results come
 * back in the after* methods. ReleaseManager's target notifications and the lists' PackEvent calls
 * keep selectedPacks, the cached sizes and the content counts current. The last pack in
 * selectedPacks is the one the content list shows.
 */
#include "release/ui/PackFileListLayer.h"

#include "controls/ControlPictures.h"
#include "controls/MessageBoxes.h"
#include "platform/FilePaths.h"
#include "release/model/ReleaseManager.h"
#include "release/ui/BankSelectWindow.h"
#include "release/ui/PackComponent.h"
#include "release/ui/PakContentComponent.h"
#include "release/ui/ProgramSelectWindow.h"
#include "release/ui/ReleaseMergeExpFilesWindow.h"
#include "release/ui/ReleaseWaitingWindow.h"
#include "shared/AppFolders.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"
#include "voice/model/QRN_SoundBank_R8.h"

namespace
{
// Colours are ARGB words.
constexpr juce::uint32 green = 0xFF2D9C64, grey = 0xFF909090, red = 0xFFBC3D59, line = 0xFF3E3E3E,
                       footer = 0xFF151515;
// The title strip is 40 high. The tool band runs from y 40 to 90, where both lists begin.
constexpr int titleHeight = 40;

// Every call translates through the shared LanguageManager, so text follows the current language.
juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }

// Every warning of the page goes out under the translated "Error" title.
void warn (const juce::String& message) { showWarningBox (t ("Error"), message, false); }

// The path sits between two translated parts, so each language can place it where it needs.
juce::String saveErrorText (const juce::String& path)
{
    return t ("Release_Warning_File_Save_Error_Part1") + path + t ("Release_Warning_File_Save_Error_Part2");
}

// The pack's name sits between two translated parts, the same way.
juce::String packExistsText (const juce::String& name)
{
    return t ("Release_Warning_Pack_Exist_In_Target_Head") + name + t ("Release_Warning_Pack_Exist_In_Target_Tail");
}

// Makes a chooser pattern by putting "*" in front of the extension.
juce::String patternOf (const char* extension) { return juce::String ("*") + extension; }

// The picture as the button's face, tinted green while pressed.
void setPressedTintPicture (juce::ImageButton& button, const char* picture)
{
    // The same picture serves every state, and only the pressed state is tinted green.
    button.setImages (false, false, true, getEmbeddedPicture (picture), 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, {}, 1.0f, juce::Colour (green));
}

FileChoiceRequest chooserRequest (const char* titleKey, const juce::File& start, const juce::String& patterns,
                                  bool save = false)
{
    // With save left false the request opens a file rather than saving one.
    FileChoiceRequest request;
    request.title = t (titleKey);
    request.start = start;
    request.patterns = patterns;
    request.save = save;
    return request;
}

// The chosen file's path; empty when the user cancelled.
juce::String chosenPath (const juce::File& chosen) { return chosen == juce::File() ? juce::String() : chosen.getFullPathName(); }
} // namespace

// The language manager is kept so exportExpansionFile can check the current language.
PackFileListLayer::PackFileListLayer (MainComponent& owner) : mainComponent (owner), language (LanguageManager::getInstance())
{
}

PackFileListLayer::~PackFileListLayer()
{
    // Both listeners are removed first, so no notification reaches a page that is partly
    // destroyed.
    if (contentList != nullptr)
        contentList->removeShowTypeListener (this);
    if (ReleaseManager::exists())
        ReleaseManager::getInstance()->removeTargetListener (this);
    // No popup menu built by this page stays open over it.
    juce::PopupMenu::dismissAllActiveMenus();
    // The lists go first: they stop their auto-scroll workers through the viewports.
    packViewport.setViewedComponent (nullptr, false);
    contentViewport.setViewedComponent (nullptr, false);
    packList.reset();
    contentList.reset();
    // The remaining owned children are released after the lists.
    exportPage.reset();
    packNameLabel.reset();
}

ReleaseTarget* PackFileListLayer::currentTarget() const
{
    // Gives null when the manager has not been created or has no target.
    return ReleaseManager::exists() ? ReleaseManager::getInstance()->getCurrentTarget() : nullptr;
}

// --- Building ------------------------------------------------------------------------------

void PackFileListLayer::buildLayout()
{
    // The order matters: the title bar builds recentCombo, which the totals below read; the lists
    // must exist before rebuildPackList; and showView reaches into every component it toggles, so
    // it runs only after all of them are built.
    buildTitleBar();
    buildPackTools();
    buildLabels();
    buildLists();
    buildFrontPage();
    setFilterCaptions();
    showView (releaseFrontView);
    rebuildPackList();

    // The combo's bounds are relative to the title bar, which lies at this page's origin, so they
    // serve here unchanged. The totals cover the middle 70% of the combo: for a combo 182 wide,
    // they start 27 px in and are 127 wide, with 2 px cut from the top and the bottom.
    const auto combo = recentCombo->getBounds();
    totals = std::make_unique<TooltipComponent>();
    totals->setBounds (combo.getX() + (int) (0.15 * combo.getWidth()), combo.getY() + 2, (int) (0.7 * combo.getWidth()),
                      combo.getHeight() - 4);
    // One hint key for each line of numbers: voices, kits, styles.
    totals->setHintKeys ({ "Release_Type_Hint_Voice", "Release_Type_Hint_Kit", "Release_Type_Hint_Style" });
    // The totals sit over the combo for their tooltip; a press still opens the combo.
    struct PressOpensCombo : juce::MouseListener
    {
        explicit PressOpensCombo (juce::ComboBox& c) : combo (c) {}
        void mouseDown (const juce::MouseEvent&) override
        {
            if (combo.isShowing() && combo.isEnabled())
                combo.showPopup();
        }
        juce::ComboBox& combo;
    };
    totalsPress = std::make_unique<PressOpensCombo> (*recentCombo);
    // Not deep: only presses on the totals themselves open the combo.
    totals->addMouseListener (totalsPress.get(), false);
    addAndMakeVisible (*totals);

    // Registered last, once everything that the notifications touch exists.
    ReleaseManager::getInstance()->addTargetListener (this);
}

void PackFileListLayer::buildTitleBar()
{
    // The buttons step leftward from the right edge, 30 px apart. On a page 1000 wide: merge at
    // 910, save-as at 880, new at 850, and open at 820, which is 22 wide.
    const int w = getWidth();
    titleBar = std::make_unique<VoiceTitleBar> (this);
    titleBar->setBounds (0, 0, w, titleHeight);
    titleBar->makeTitleButtons();
    addAndMakeVisible (*titleBar);

    const std::tuple<std::unique_ptr<juce::ImageButton>*, const char*, int, int> buttons[] = {
        { &mergeButton, ReleasePagePictures::TitleMerge, w - 90, 20 },
        { &saveAsButton, ReleasePagePictures::TitleSaveAs, w - 120, 20 },
        { &newButton, ReleasePagePictures::TitleNew, w - 150, 20 },
        { &openButton, ReleasePagePictures::TitleOpen, w - 180, 22 },
    };
    // Each button is built, given its tinted picture, and placed at y 10 in the title bar; its
    // clicks come to buttonClicked.
    for (const auto& [button, picture, x, width] : buttons)
    {
        *button = std::make_unique<juce::ImageButton>();
        setPressedTintPicture (**button, picture);
        (*button)->setBounds (x, 10, width, 20);
        (*button)->addListener (this);
        titleBar->addAndMakeVisible (**button);
    }

    comboFrame = std::make_unique<CustomImageButton>();
    setPressedTintPicture (*comboFrame, ReleasePagePictures::ComboFrame);
    // The 202-wide frame is centred. The combo, 20 px narrower, sits 10 px inside it and above it.
    // The frame takes no clicks.
    comboFrame->setBounds (w / 2 - 101, 4, 202, 32);
    comboFrame->setInterceptsMouseClicks (false, false);
    titleBar->addAndMakeVisible (*comboFrame);

    recentCombo = std::make_unique<CustomComboBox>();
    recentCombo->setBounds (w / 2 - 91, 5, 182, 32);
    recentCombo->setEditableText (false);
    recentCombo->setJustificationType (juce::Justification (36));
    recentCombo->itemsAreKeys = false;
    // Text, arrow and outline are all white, on a transparent background, so only the frame's
    // picture shows behind them.
    for (auto id : { juce::ComboBox::textColourId, juce::ComboBox::arrowColourId, juce::ComboBox::outlineColourId })
        recentCombo->setColour (id, juce::Colours::white);
    recentCombo->setTextColour (juce::Colours::white);
    recentCombo->arrowColour = recentCombo->arrowOpenColour = juce::Colours::white;
    recentCombo->textColour = recentCombo->openTextColour = juce::Colours::white;
    recentCombo->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    recentCombo->setFont (createAppFont (18.0f));
    // Its changes come to comboBoxChanged.
    recentCombo->addListener (this);
    titleBar->addAndMakeVisible (*recentCombo);

    targetLabel = std::make_unique<CustomLabel>();
    targetLabel->setFont (createAppFont (18.0f));
    targetLabel->setJustification (juce::Justification::centred);
    targetLabel->setTextColour (juce::Colours::white);
    // The label takes the combo's place in the strip. showView shows the combo in the packs view
    // and the label in the export view, never both at once.
    targetLabel->setBounds (w / 2 - 250, 0, 500, titleHeight);
    // The strip under it still drags the window.
    targetLabel->setInterceptsMouseClicks (false, false);
    titleBar->addAndMakeVisible (*targetLabel);

    // Fills the combo and selects the current target.
    rebuildRecentTargets();
}

void PackFileListLayer::makeTool (CustomImageButton& tool, int x, const char* picture, const char* tooltipKey)
{
    setPressedTintPicture (tool, picture);
    // Tools sit in the band just under the title strip, 32 x 50.
    tool.setBounds (x, titleHeight, 32, 50);
    // The key is kept as well as the text, so the tooltip follows a language change.
    if (tooltipKey != nullptr)
    {
        tool.setTooltip (t (tooltipKey));
        tool.setTooltipKey (tooltipKey);
    }
    // Every tool starts disabled. A target enables the left tools; a selected pack enables the
    // right ones.
    tool.setEnabled (false);
    addAndMakeVisible (tool);
}

void PackFileListLayer::makeFilter (CustomRadioButton& filter, int x)
{
    filter.setStateImages (getEmbeddedPicture (ReleasePagePictures::FilterOn), getEmbeddedPicture (ReleasePagePictures::Filter));
    // 32 high at y 49, inside the 50-high band from 40 to 90.
    filter.setBounds (x, 49, 72, 32);
    filter.setFont (createAppFont (18.0f));
    filter.setJustification (juce::Justification::centred);
    // The text is grey in both states. setActiveLook shows which filter is chosen.
    filter.setTextColour (grey);
    filter.setToggledTextColour (grey);
    filter.setEnabled (false);
    addAndMakeVisible (filter);
}

std::unique_ptr<CustomImageButton> PackFileListLayer::makeTextButton (int centreX, int centreY, const char* key)
{
    auto button = std::make_unique<CustomImageButton>();
    setPressedTintPicture (*button, ReleasePagePictures::TextButton);
    // A 78 x 30 button centred on the given point.
    button->setBounds (juce::Rectangle<int> (78, 30).withCentre ({ centreX, centreY }));
    button->setFont (createAppFont (18.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (grey);
    button->setText (t (key));
    button->setTextKey (key);
    addAndMakeVisible (*button);
    return button;
}

void PackFileListLayer::buildPackTools()
{
    const int w = getWidth(), h = getHeight();
    // The left tools stand 42 px apart, to the right of the size readout that fills x 0 to 325.
    // The right tools are measured from the page's right edge.
    makeTool (calculateButton, 340, ReleasePagePictures::ToolCalc, "Release_Hint_Calc");
    makeTool (bankSelectButton, 382, ReleasePagePictures::ToolBank, "Release_Hint_Bank_Select_LSB");
    makeTool (addButton, 424, ReleasePagePictures::ToolAdd, nullptr);
    makeTool (programButton, w - 323, ReleasePagePictures::ToolProgram, "Release_Hint_Program");
    makeTool (importButton, w - 283, ReleasePagePictures::ToolImport, nullptr);
    calculateButton.onClick = [this] { calculateTargetSizes(); };
    bankSelectButton.onClick = [this] { openBankSelect(); };
    addButton.onClick = [this] { showAddMenu(); };
    programButton.onClick = [this] { openProgramSelect(); };
    importButton.onClick = [this] { importContentFiles(); };

    // The filters are 80 px apart and 72 wide; the last one ends 11 px from the right edge.
    makeFilter (allFilter, w - 243);
    makeFilter (voiceFilter, w - 163);
    makeFilter (styleFilter, w - 83);
    allFilter.setActiveLook (true);
    voiceFilter.setActiveLook (false);
    styleFilter.setActiveLook (false);
    // Each filter lists its own lines: all three for the all filter, voices and kits for the voice
    // filter, styles for the style filter. updateContentCounts fills the numbers in the same
    // order.
    allFilter.setLineKeys ({ "Release_Type_Hint_Voice", "Release_Type_Hint_Kit", "Release_Type_Hint_Style" });
    voiceFilter.setLineKeys ({ "Release_Type_Hint_Voice", "Release_Type_Hint_Kit" });
    styleFilter.setLineKeys ({ "Release_Type_Hint_Style" });
    allFilter.onClick = [this] { chooseFilter (PakContentComponent::showAll); };
    voiceFilter.onClick = [this] { chooseFilter (PakContentComponent::showVoices); };
    styleFilter.onClick = [this] { chooseFilter (PakContentComponent::showStyles); };
    updateContentCounts (nullptr);

    backButton = makeTextButton (60, h - 30, "Back");
    // Next and Export share one spot in the footer; showView shows only one of them at a time.
    nextButton = makeTextButton (w - 60, h - 30, "Next");
    exportButton = makeTextButton (w - 60, h - 30, "Export");
    backButton->onClick = [this] { leaveExportView(); };
    nextButton->onClick = [this] { prepareExport(); };
    exportButton->onClick = [this] { exportExpansionFile(); };
}

void PackFileListLayer::buildLabels()
{
    const int w = getWidth(), h = getHeight();
    packNameLabel = std::make_unique<CustomLabel>();
    packNameLabel->setTextColour (grey);
    // The selected pack's name stands to the right of the left tools.
    packNameLabel->setBounds (478, 50, 420, 30);
    packNameLabel->setJustification (juce::Justification::centredLeft);
    packNameLabel->setFont (createAppFont (22.0f));
    addAndMakeVisible (*packNameLabel);

    exportHint = std::make_unique<CustomLabel>();
    exportHint->setText (t ("Release_Export_Page_Hint"), juce::dontSendNotification);
    exportHint->setTextKey ("Release_Export_Page_Hint");
    exportHint->setFont (createAppFont (18.0f));
    exportHint->setJustification (juce::Justification::centred);
    exportHint->setTextColour (red);
    exportHint->setBounds (w / 2 - 300, h - 45, 600, 30);
    // The hint starts hidden; only the export view shows it.
    addChildComponent (*exportHint);
}

void PackFileListLayer::buildLists()
{
    const int w = getWidth(), h = getHeight();
    // The pack list is 10 px narrower than its 468-wide viewport, which leaves room for the
    // vertical scrollbar. Both lists start at y 90 and are h - 150 high, so they end at h - 60,
    // where the footer starts.
    packList = std::make_unique<PackComponent> (this, &packViewport);
    packList->setSize (458, h - 150);
    packViewport.setViewedComponent (packList.get(), false);
    packViewport.setScrollBarsShown (true, false);
    packViewport.setBounds (0, 90, 468, h - 150);
    addAndMakeVisible (packViewport);

    contentList = std::make_unique<PakContentComponent> (this, &contentViewport);
    contentList->setSize (w - 468, h - 150);
    contentViewport.setViewedComponent (contentList.get(), false);
    contentViewport.setScrollBarsShown (true, false);
    contentViewport.setBounds (468, 90, w - 468, h - 150);
    addAndMakeVisible (contentViewport);
    // The page hears when the content list changes its show type; the destructor removes it.
    contentList->addShowTypeListener (this);

    exportPage = std::make_unique<ExportComponent>();
    // The export page runs from under the title strip down to the footer, at y h - 60.
    exportPage->setBounds (0, titleHeight, w, h - 100);
    exportPage->buildControls();
    addChildComponent (*exportPage);
}

void PackFileListLayer::buildFrontPage()
{
    frontPage = std::make_unique<ReleaseFrontPage> (*this);
    // The front page covers everything below the title strip.
    frontPage->setBounds (0, titleHeight, getWidth(), getHeight() - titleHeight);
    frontPage->populate();
    frontPage->setDelegate (this);
    addAndMakeVisible (*frontPage);
}

// --- Views -----------------------------------------------------------------------------------

void PackFileListLayer::showView (int newView)
{
    view = newView;
    // Everything a view can show is hidden first. The lists, tools and filters are not in the set
    // and stay visible; the front and export pages are added after them, so they cover them when
    // shown.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             nextButton.get(), backButton.get(), exportButton.get(), frontPage.get(), exportPage.get(), exportHint.get(),
             openButton.get(), newButton.get(), saveAsButton.get(), mergeButton.get(), comboFrame.get(),
             recentCombo.get(), targetLabel.get() })
        c->setVisible (false);

    std::vector<juce::Component*> shown;
    // A view number that matches none of the three leaves all of these hidden.
    if (newView == releaseFrontView)
        shown = { frontPage.get() };
    else if (newView == releasePacksView)
        shown = { nextButton.get(), openButton.get(), newButton.get(), saveAsButton.get(), mergeButton.get(),
                  comboFrame.get(), recentCombo.get() };
    else if (newView == releaseExportView)
        shown = { backButton.get(), exportButton.get(), exportPage.get(), exportHint.get(), targetLabel.get() };
    for (auto* c : shown)
        c->setVisible (true);
    repaint();
}

void PackFileListLayer::pageEntered()
{
    // Focus already somewhere inside the page is left where it is.
    if (hasKeyboardFocus (true))
        return;
    packViewport.setWantsKeyboardFocus (true);
    // Only a page on screen can take the focus.
    if (packViewport.isShowing())
        packViewport.grabKeyboardFocus();
}

// Leaving the page drops the export page's selection.
void PackFileListLayer::pageLeft() { exportPage->clearSelection(); }

void PackFileListLayer::refreshLanguage()
{
    // Captions and tooltips follow their keys when painted again.
    frontPage->repaint();
    exportPage->repaint();
    repaint();
}

void PackFileListLayer::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // A 60-high footer band; a green rule under the title strip at y 40; grey rules at y 90 and at
    // the footer's top.
    g.setColour (juce::Colour (footer));
    g.fillRect (0, h - 60, w, 60);
    g.setColour (juce::Colour (green));
    g.fillRect (0, titleHeight, w, 1);
    g.setColour (juce::Colour (line));
    g.fillRect (0, 90, w, 1);
    g.fillRect (0, h - 60, w, 1);
    // The vertical divider between the lists runs from y 41 down to the footer and is drawn only
    // when there is room. For h = 600 it is 499 high.
    if (h - 60 > 41)
        g.fillRect (468, 41, 1, h - 60 - 41);

    // The readout is drawn twice, both times right-aligned in the same box: "selected/target" in
    // red, then the target part alone in white on top. The target's text ends up white and the
    // selected part with its slash stays red.
    const auto sizes = releaseSizeLine (! selectedPacks.empty(), targetSize, targetSizeValid, selectedSize, selectedSizeValid);
    g.setFont (createAppFont (18.0f));
    g.setColour (juce::Colour (red));
    fitTextInArea (g, sizes.selected + "/" + sizes.target, 0, 40, 325, 50, juce::Justification::centredRight);
    g.setColour (juce::Colours::white);
    fitTextInArea (g, sizes.target, 0, 40, 325, 50, juce::Justification::centredRight);

    g.setColour (juce::Colours::white);
    // A 320-wide white bar with a red part in proportion to the ratio: a ratio of 0.25 gives 80 px
    // of red.
    g.fillRect (5, 80, 320, 2);
    g.setColour (juce::Colour (red));
    g.fillRect (5, 80, (int) (sizes.ratio * 320.0f), 2);
}

void PackFileListLayer::paintOverChildren (juce::Graphics& g)
{
    // Only in the packs view, and only for the shown (last selected) pack.
    if (view != releasePacksView || selectedPacks.empty())
        return;
    const auto& pack = selectedPacks.back();
    // A null key means the pack's file had no problem.
    const auto* reason = packFileProblemKey (pack->getFileState());
    if (reason == nullptr)
        return;
    // Its content list is empty: the list says why.
    g.setColour (juce::Colour (red));
    g.setFont (createAppFont (20.0f));
    // The text goes in the top 80 px of the content viewport, 20 px in from each side and 20 px
    // down, in at most 3 lines.
    g.drawFittedText (t ("Release_Warning_File_Error_Part1") + pack->getPath() + t ("Release_Warning_File_Error_Part2") + "\n"
                          + t (reason),
                      contentViewport.getBounds().reduced (20, 0).withTrimmedTop (20).withHeight (80),
                      juce::Justification::centred, 3);
}

void PackFileListLayer::mouseDown (const juce::MouseEvent& e)
{
    // Only presses on the page's own background clear focus, which commits any open editor.
    if (e.eventComponent == this)
        juce::Component::unfocusAllComponents();
}

// --- Jobs ----------------------------------------------------------------------------------

void PackFileListLayer::launch (ReleaseWaitingWindow* window)
{
    // The page and the onJobStarted hook are both set before the thread starts, so a job that ends
    // quickly still finds its delegate.
    window->addDelegate (this);
    if (onJobStarted)
        onJobStarted (window->getJobKind());
    window->launchThread();
}

void PackFileListLayer::freshSizeResult()
{
    // A measuring job writes into the export page's sound bank and size table, so both are made
    // fresh before the job gets pointers to them.
    exportPage->setSoundBank (std::make_shared<QRN_SoundBank_R8>());
    exportPage->getSizeTable().clear();
}

bool PackFileListLayer::checkPackCount (size_t packCount)
{
    // packCountProblem decides; the maximum count is written into the too-many message.
    switch (packCountProblem (packCount))
    {
        case PackCountProblem::noPack: warn (t ("Release_No_Pack_Hint")); return false;
        case PackCountProblem::tooMany:
            warn (t ("Release_Warning_Export_Pack_Size_Full_Message_Head") + juce::String::formatted ("%d", (int) maximumPackCount)
                  + t ("Release_Warning_Export_Pack_Size_Full_Message_Tail"));
            return false;
        case PackCountProblem::none: break;
    }
    return true;
}

// --- Targets -------------------------------------------------------------------------------

void PackFileListLayer::createTarget (const juce::String& path)
{
    // A negative result means the target could not be made; the chosen path is named. Only a
    // success goes on to the packs view.
    if (ReleaseManager::getInstance()->createTarget (path, true) < 0)
    {
        warn (saveErrorText (path));
        return;
    }
    showView (releasePacksView);
}

void PackFileListLayer::openTarget (const juce::String& path)
{
    // The folder is remembered before the job runs, so it is kept even when the open fails. The
    // result comes back in afterOpenTarget.
    setReleaseTargetFolder (juce::File (path).getParentDirectory().getFullPathName());
    auto* window = new ReleaseWaitingWindow (ReleaseJobKind::openTargetFile);
    window->setOpenTargetJob (path);
    launch (window);
}

void PackFileListLayer::rebuildPackList()
{
    // The list is emptied and the target tools are disabled first; they are enabled again only
    // when a target exists, after its packs are added.
    packList->clearPacks();
    for (auto* tool : { &addButton, &bankSelectButton, &calculateButton })
        tool->setEnabled (false);
    auto* target = currentTarget();
    if (target == nullptr)
        return;
    for (const auto& pack : target->getPacks())
        packList->addPack (pack);
    for (auto* tool : { &addButton, &bankSelectButton, &calculateButton })
        tool->setEnabled (true);
}

void PackFileListLayer::selectCurrentInCombo()
{
    // Combo ids are the recent index plus one, because a JUCE combo treats id 0 as no selection.
    // Index 0 gives id 1; an index of -1 gives id 0 and leaves nothing selected.
    const int current = ReleaseManager::getInstance()->currentTargetRecentIndex();
    recentCombo->setSelectedId (current + 1, juce::dontSendNotification);
    // dontSendNotification keeps comboBoxChanged from opening the target again. The label copies
    // whatever text the combo now shows.
    targetLabel->setText (recentCombo->getText(), juce::dontSendNotification);
}

void PackFileListLayer::rebuildRecentTargets()
{
    recentCombo->clear (juce::dontSendNotification);
    // recentTargetItems gives the text and id of each item.
    for (const auto& item : recentTargetItems (ReleaseManager::getInstance()->getRecentTargets()))
        recentCombo->addItem (item.text, item.id);
    selectCurrentInCombo();
}

void PackFileListLayer::saveTargetAs (const juce::String& path)
{
    // With no target nothing is saved; a failed save names the chosen path.
    if (auto* target = currentTarget(); target != nullptr && ! target->saveTargetFile (path))
        warn (saveErrorText (path));
}

void PackFileListLayer::cacheTargetSize (bool refuseChanged)
{
    // The size counts as unknown until it is read. With refuseChanged, a target file changed on
    // disk keeps it unknown.
    targetSizeValid = false;
    auto* target = currentTarget();
    if (target == nullptr || (refuseChanged && target->isModifiedOnDisk()))
        return;
    // A negative size from the target is clamped to 0.
    targetSize = (uint64_t) std::max<int64_t> (0, target->getSize());
    targetSizeValid = true;
}

void PackFileListLayer::cacheSelectedPackSize (bool refuseChanged)
{
    selectedSizeValid = false;
    // A pack size is kept only for exactly one selected pack. Zero or several selected leave it
    // unknown.
    if (selectedPacks.size() != 1 || (refuseChanged && selectedPacks.front()->isModifiedOnDisk()))
        return;
    selectedSize = (uint64_t) std::max<int64_t> (0, selectedPacks.front()->getSize());
    selectedSizeValid = true;
}

void PackFileListLayer::refreshExportPage()
{
    exportPage->refresh();
    repaint();
}

void PackFileListLayer::handleRecentTargetsChanged()
{
    // The front page's recent list and the title combo both follow the manager's recent list.
    frontPage->rebuildRecentList();
    rebuildRecentTargets();
}

void PackFileListLayer::handleTargetChanged()
{
    // A new current target: combo and label, old export sizes dropped, size re-read, list rebuilt.
    selectCurrentInCombo();
    exportPage->setSizes ({});
    cacheTargetSize (true);
    rebuildPackList();
    refreshExportPage();
}

void PackFileListLayer::handleTargetFileSaved (juce::String path)
{
    auto* target = currentTarget();
    // Only a save of the current target's own file counts, with the paths compared regardless of
    // case.
    if (target == nullptr || ! pathsEqualIgnoringCase (path, target->getPath()))
        return;
    cacheTargetSize (true);
    cacheSelectedPackSize (true);
    refreshExportPage();
}

void PackFileListLayer::handlePackFileSaved (juce::String)
{
    cacheTargetSize (true);
    cacheSelectedPackSize (true);
    // A pack is saved after every import, paste or deletion of its contents, and
    // notifications wait for the job's end: the numbers follow the saved pack.
    contentsChanged();
    refreshExportPage();
}

void PackFileListLayer::afterOpenTarget (int result, ReleaseTexts problemLines)
{
    // Packs whose files cannot be read stay in the opened target: the message
    // names it and each of them, with why.
    auto* target = currentTarget();
    // The unreadable-packs message is built only for a successful open and takes the place of the
    // problem lines. A result of -2 adds the version hint to those lines.
    const auto unread = result >= 0 && target != nullptr ? unreadablePacksMessage (*target) : juce::String();
    if (unread.isNotEmpty())
        warn (unread);
    else if (! problemLines.empty())
    {
        juce::String message;
        for (const auto& text : problemLines)
            message << text << "\r\n";
        if (result == -2)
            message << t ("File_Version_Too_High_Hint");
        warn (message);
    }
    // On failure the combo goes back to the current target, since the user may have picked another
    // entry there.
    if (result < 0)
    {
        selectCurrentInCombo();
        return;
    }
    // A success recounts the totals, clears the filters' numbers and shows the packs view.
    contentsChanged();
    updateContentCounts (nullptr);
    showView (releasePacksView);
}

void PackFileListLayer::buttonClicked (juce::Button* button)
{
    if (button == openButton.get())
        openTargetFromChooser();
    else if (button == newButton.get())
        newTargetFromChooser();
    else if (button == saveAsButton.get())
        saveTargetAsFromChooser();
    else if (button == mergeButton.get())
        openMergeWindow();
}

void PackFileListLayer::openTargetFromChooser()
{
    const auto request = chooserRequest ("Open_File", juce::File (getReleaseTargetFolder()),
                                         patternOf (ContentFileExtensions::HVTarget));
    openChooser.choose (request, [this] (const juce::File& chosen) {
        const auto path = chosenPath (chosen);
        if (path.isEmpty())
            return;
        // A chooser can return a name that is not on disk; that case only warns.
        if (! juce::File (path).existsAsFile())
            warn (t ("File_Not_Exist"));
        else
            openTarget (path);
    });
}

void PackFileListLayer::newTargetFromChooser()
{
    const auto request = chooserRequest ("Save_File", juce::File (getReleaseTargetFolder()),
                                         patternOf (ContentFileExtensions::HVTarget), true);
    saveChooser.choose (request, [this] (const juce::File& chosen) {
        const auto path = chosenPath (chosen);
        if (path.isEmpty())
            return;
        // The new target's folder is remembered before the target is made.
        setReleaseTargetFolder (chosen.getParentDirectory().getFullPathName());
        createTarget (path);
    });
}

void PackFileListLayer::saveTargetAsFromChooser()
{
    auto* target = currentTarget();
    if (target == nullptr)
        return;
    // Save-as starts at the current target's own file.
    const auto request = chooserRequest ("Save_File", juce::File (target->getPath()),
                                         patternOf (ContentFileExtensions::HVTarget), true);
    saveChooser.choose (request, [this] (const juce::File& chosen) {
        const auto path = chosenPath (chosen);
        if (path.isEmpty())
            return;
        setReleaseTargetFolder (chosen.getParentDirectory().getFullPathName());
        saveTargetAs (path);
    });
}

void PackFileListLayer::openMergeWindow()
{
    showOverlayDialog (new ReleaseMergeExpFilesWindow(), true, {}, 36, false);
    // Counts are taken again as soon as the merge dialog is opened.
    contentsChanged();
}

void PackFileListLayer::comboBoxChanged (juce::ComboBox* box)
{
    if (box != recentCombo.get())
        return;
    auto* manager = ReleaseManager::getInstance();
    const int id = recentCombo->getSelectedId();
    // Id 0 (nothing chosen) and the current target's id do nothing. Any other id opens that recent
    // path if it is in range: id 3 opens paths[2].
    if (id < 1 || id == manager->currentTargetRecentIndex() + 1)
        return;
    const auto paths = manager->getRecentTargets();
    if ((size_t) id - 1 < paths.size())
        openTarget (paths[(size_t) id - 1]);
}

// --- Selection and counts ----------------------------------------------------------------------

void PackFileListLayer::clearPackSelection() { selectedPacks.clear(); }

void PackFileListLayer::setPackSelected (PackPtr pack, bool selected)
{
    if (pack != nullptr)
    {
        // A pack is first taken out, then added at the end if selected, so the last one touched is
        // shown. With [A, B], selecting A gives [B, A] and A is shown. A null pack changes nothing
        // and only refreshes the views.
        if (auto it = std::find (selectedPacks.begin(), selectedPacks.end(), pack); it != selectedPacks.end())
            selectedPacks.erase (it);
        if (selected)
            selectedPacks.push_back (pack);
    }

    // The content list and the filters show the last selected pack, or nothing at all.
    if (selectedPacks.empty())
    {
        contentList->showPack (nullptr);
        updateContentCounts (nullptr);
    }
    else
    {
        contentList->showPack (selectedPacks.back());
        updateContentCounts (selectedPacks.back().get());
    }
    showSelectedPackName();
    setSelectionTools();
    // The selected size is read again once the selection has changed.
    cacheSelectedPackSize (true);
    repaint();
}

void PackFileListLayer::setSelectionTools()
{
    const bool any = ! selectedPacks.empty();
    // The content tools follow whether anything is selected at all.
    for (juce::Component* tool : std::initializer_list<juce::Component*> { &importButton, &allFilter, &voiceFilter,
                                                                          &styleFilter, &programButton })
        tool->setEnabled (any);
    // A pack whose file was not read takes no contents (it is never saved).
    importButton.setEnabled (any && selectedPacks.back()->isReadable());
}

void PackFileListLayer::packRemoved (PackPtr pack)
{
    // The pack leaves the selection and the totals are counted again. The views are refreshed
    // later, by the list's setPackSelected call.
    if (auto it = std::find (selectedPacks.begin(), selectedPacks.end(), pack); it != selectedPacks.end())
        selectedPacks.erase (it);
    contentsChanged();
}

void PackFileListLayer::packRenamed (PackPtr pack)
{
    // The tile and the page's label both show the new name.
    packList->refreshPackName (pack);
    showSelectedPackName();
}

void PackFileListLayer::showSelectedPackName()
{
    const auto shown = selectedPacks.empty() ? nullptr : selectedPacks.back();
    // A pack whose file was not read is named in red, as its tile is.
    packNameLabel->setTextColour (shown != nullptr && ! shown->isReadable() ? red : grey);
    packNameLabel->setText (shown != nullptr ? shown->getName() : juce::String(), juce::dontSendNotification);
}

void PackFileListLayer::updateContentCounts (const RefPackInfo* pack)
{
    // The counts are kept in members as well as shown on the filters.
    const auto counts = contentCounts (pack);
    voices = counts.voices;
    kits = counts.kits;
    styles = counts.styles;
    allFilter.setLineNumbers ({ voices, kits, styles });
    voiceFilter.setLineNumbers ({ voices, kits });
    styleFilter.setLineNumbers ({ styles });
    for (auto* filter : { &allFilter, &voiceFilter, &styleFilter })
        filter->repaint();
}

void PackFileListLayer::contentsChanged()
{
    // The totals add up every pack of the target. The pack the content list shows also refreshes
    // the filters' own numbers.
    auto* target = currentTarget();
    if (target == nullptr)
        return;
    ContentCounts totalCounts;
    const auto shown = contentList->currentPack();
    for (const auto& pack : target->getPacks())
    {
        if (pack == shown)
            updateContentCounts (pack.get());
        const auto counts = contentCounts (pack.get());
        totalCounts.voices += counts.voices;
        totalCounts.kits += counts.kits;
        totalCounts.styles += counts.styles;
    }
    if (totals != nullptr)
    {
        // The totals keep the voice, kit, style order of their hint keys.
        totals->setNumbers ({ totalCounts.voices, totalCounts.kits, totalCounts.styles });
        totals->repaint();
    }
}

void PackFileListLayer::focusPackList()
{
    packList->setWantsKeyboardFocus (true);
    if (packList->isShowing())
        packList->grabKeyboardFocus();
}

void PackFileListLayer::chooseFilter (int showType)
{
    // Only one filter looks active: the one matching showType.
    allFilter.setActiveLook (showType == PakContentComponent::showAll);
    voiceFilter.setActiveLook (showType == PakContentComponent::showVoices);
    styleFilter.setActiveLook (showType == PakContentComponent::showStyles);
    contentList->setShowType (showType);
}

void PackFileListLayer::setFilterCaptions()
{
    const std::pair<CustomRadioButton*, const char*> captions[] = {
        { &allFilter, "Release_Menu_All" }, { &voiceFilter, "Release_Menu_Voice" }, { &styleFilter, "Release_Menu_Style" }
    };
    // The key goes with the text, so a language change can reach each caption.
    for (const auto& [filter, key] : captions)
    {
        filter->setText (t (key));
        filter->setTextKey (key);
    }
}

void PackFileListLayer::selectLastPack()
{
    // The page's list is emptied and every tile deselected, each telling the page; then the last
    // tile is selected, which adds its pack and shows it.
    selectedPacks.clear();
    packList->deselectAll();
    packList->selectLastTile();
}

void PackFileListLayer::scrollPackListToEnd() { packViewport.setViewPosition (0, packList->getHeight() - 174); }

// --- Making and importing packs -------------------------------------------------------------

juce::PopupMenu PackFileListLayer::buildAddMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    // Ids 10 to 12 are the ones menuItemChosen tests for, so the two must change together.
    menu.addItem (10, t ("Release_Menu_New_Pack"));
    menu.addItem (11, t ("Release_Menu_Import_Pack"));
    menu.addItem (12, t ("Release_Menu_Import_SF2"));
    menuLook.dividerCount = 2;
    return menu;
}

void PackFileListLayer::showAddMenu()
{
    buildAddMenu().showMenuAsync (juce::PopupMenu::Options()
                                      .withTargetComponent (&addButton)
                                      .withMinimumWidth (50)
                                      .withMaximumNumColumns (2)
                                      .withStandardItemHeight (30),
                                  [self = juce::Component::SafePointer<PackFileListLayer> (this)] (int id) {
                                      // The SafePointer drops a choice that arrives after the page
                                      // is gone.
                                      if (self != nullptr)
                                          self->menuItemChosen (id);
                                  });
}

void PackFileListLayer::menuItemChosen (int id)
{
    if (id == 10)
        createPack ({}, {});
    else if (id == 11)
        importPack();
    else if (id == 12)
        importSoundFont();
}

// The chosen file becomes a new pack of the current target, and any given entries are pasted into
// it.
void PackFileListLayer::createPack (const std::vector<ContentFileItem>& entries, const juce::String& name)
{
    if (currentTarget() == nullptr)
        return;
    FileChoiceRequest request;
    request.title = t ("Save_File");
    const auto folder = getReleasePackFolder();
    // A given name opens the chooser at that name inside the remembered pack folder; with no name,
    // at the folder itself.
    request.start = juce::File (name.isEmpty() ? folder : joinPath (folder, name));
    request.patterns = patternOf (ContentFileExtensions::HVPack);
    request.save = true;
    // The entries are captured by value, because the chooser answers later.
    saveChooser.choose (request, [this, entries] (const juce::File& chosen) {
        const auto path = chosenPath (chosen);
        auto* target = currentTarget();
        if (path.isEmpty() || target == nullptr)
            return;
        setReleasePackFolder (chosen.getParentDirectory().getFullPathName());
        // A path that the target already holds is refused, and the warning names that existing
        // pack.
        if (const int existing = target->indexOfPackPath (path); existing >= 0)
        {
            warn (packExistsText (target->getPacks()[(size_t) existing]->getName()));
            return;
        }
        const int index = target->addNewPack (packNameForPath (path), path, true);
        if (index < 0)
        {
            // The pack file or the target could not be written: say so rather than do nothing.
            warn (saveErrorText (index == -1 ? path : target->getPath()));
            return;
        }
        // Tile added, list scrolled, new pack selected, then the paste. Selecting first makes the
        // new pack the one the content list shows, so the entries go into it.
        packList->addPack (target->getPacks()[(size_t) index]);
        scrollPackListToEnd();
        selectLastPack();
        if (! entries.empty())
            contentList->pasteEntries (entries);
    });
}

void PackFileListLayer::copyToNewPack (PackPtr pack)
{
    // Copies every entry of the pack into a new pack suggested as the pack's name plus "_Copy".
    if (pack != nullptr)
        createPack (packCopyEntries (*pack), pack->getName() + "_Copy");
}

// Copies only the entries selected in the content list, with no suggested name.
void PackFileListLayer::copyToNewPack() { createPack (contentList->getSelectedEntries(), {}); }

void PackFileListLayer::importPack()
{
    const auto request = chooserRequest ("Release_Import_Pack_Hint", juce::File (getReleasePackFolder()),
                                         patternOf (ContentFileExtensions::HVPack));
    openChooser.choose (request, [this] (const juce::File& chosen) {
        const auto path = chosenPath (chosen);
        auto* target = currentTarget();
        if (path.isEmpty() || target == nullptr)
            return;
        // A typed name that does not exist stops here with a warning.
        if (! chosen.existsAsFile())
        {
            warn (t ("File_Not_Exist"));
            return;
        }
        setReleasePackFolder (chosen.getParentDirectory().getFullPathName());
        // A pack path already in the target is refused before any job starts.
        if (const int existing = target->indexOfPackPath (path); existing >= 0)
        {
            warn (packExistsText (target->getPacks()[(size_t) existing]->getName()));
            return;
        }
        // The import runs as a job and its result comes back in afterImportPak.
        auto* window = new ReleaseWaitingWindow (ReleaseJobKind::importPackFile);
        window->setImportPackJob (path);
        launch (window);
    });
}

void PackFileListLayer::afterImportPak (int result)
{
    auto* target = currentTarget();
    // -4 gets the version hint and any other negative the general import error; a result that is
    // not negative is the new pack's index.
    if (result == -4)
        warn (t ("File_Version_Too_High_Hint"));
    else if (result < 0)
        warn (t ("Release_Warning_Import_File_Error"));
    else if (target != nullptr && (size_t) result < target->getPacks().size())
    {
        // The target is saved so it records the pack. A failed save is reported, but the tile is
        // still added.
        if (! target->save())
            warn (saveErrorText (target->getPath()));
        packList->addPack (target->getPacks()[(size_t) result]);
        scrollPackListToEnd();
        selectLastPack();
    }
    contentsChanged();
}

void PackFileListLayer::afterImportPaks (ReleasePacks added)
{
    // Only the tiles and the totals follow. The selection is left as it is.
    for (const auto& pack : added)
        packList->addPack (pack);
    contentsChanged();
}

void PackFileListLayer::importSoundFont()
{
    const auto request = chooserRequest ("Release_Import_SF2_Hint", juce::File (getReleaseSf2Folder()),
                                         patternOf (ContentFileExtensions::Sf2));
    // Two choosers run in turn: first the SoundFont file, then the folder the packs are written
    // to.
    openChooser.choose (request, [this] (const juce::File& chosen) {
        const auto soundFont = chosenPath (chosen);
        if (soundFont.isEmpty())
            return;
        if (! chosen.existsAsFile())
        {
            warn (t ("File_Not_Exist"));
            return;
        }
        setReleaseSf2Folder (chosen.getParentDirectory().getFullPathName());

        FileChoiceRequest folderRequest;
        folderRequest.title = t ("Choose_Save_Path");
        folderRequest.start = juce::File (getReleasePackFolder());
        folderRequest.patterns = "*";
        folderRequest.chooseFolder = true;
        // The SoundFont path is captured by value, since the first chooser's scope has ended by
        // the time the folder is chosen.
        saveChooser.choose (folderRequest, [this, soundFont] (const juce::File& folderChosen) {
            const auto folder = chosenPath (folderChosen);
            if (folder.isEmpty())
                return;
            setReleasePackFolder (folder);
            auto* window = new ReleaseWaitingWindow (ReleaseJobKind::importSoundFont);
            window->setImportSF2File (soundFont);
            window->setImportSF2Folder (folder);
            launch (window);
        });
    });
}

void PackFileListLayer::afterImportSF2 (ReleasePacks created, ReleaseNameLists names)
{
    // Each created pack's tile is selected as it is added and earlier ones stay selected, so all
    // of them end up selected with the last one shown.
    if (! created.empty())
    {
        selectedPacks.clear();
        packList->deselectAll();
        scrollPackListToEnd();
        for (const auto& pack : created)
        {
            packList->addPack (pack);
            packList->selectLastTile();
        }
    }
    // names[0] lists contents that could not be imported and names[1] lists packs that could not
    // be saved; each non-empty list gets its own warning.
    if (names.size() > 0 && ! names[0].empty())
        warn (nameListMessage (t ("SF2_Content_Import_Error"), names[0]));
    if (names.size() > 1 && ! names[1].empty())
        warn (nameListMessage (t ("Pack_Save_Error"), names[1]));
    contentsChanged();
}

void PackFileListLayer::exportPack (PackPtr pack, juce::String path)
{
    auto* window = new ReleaseWaitingWindow (ReleaseJobKind::exportPackFile);
    window->setExportPackJob (pack, path);
    launch (window);
}

void PackFileListLayer::afterExportPak (juce::String path)
{
    // An empty path means the export failed.
    if (path.isEmpty())
    {
        showWarningBox (t ("Release_Export_Title"), t ("Release_Export_Fail_Message"), false);
        return;
    }
    showInfoBox (t ("Release_Export_Title"), t ("Release_Export_Success_Message"), false);

    auto* target = currentTarget();
    if (target == nullptr)
        return;
    // If the exported file is one of the target's packs (compared regardless of case), that pack
    // is loaded again from it. A result of -3 adds the version hint to the warning.
    for (const auto& pack : target->getPacks())
    {
        if (! pathsEqualIgnoringCase (pack->getPath(), path))
            continue;
        const int result = pack->loadPackFile();
        if (result < 0)
        {
            auto message = t ("Release_Warning_File_Error_Part1") + path + t ("Release_Warning_File_Error_Part2");
            if (result == -3)
                message << "\r\n" << t ("File_Version_Too_High_Hint");
            warn (message);
        }
        packList->refreshPackName (pack);
        // When that pack is the one shown, a null selection call redraws the content list and
        // counts from the reloaded pack without changing the selection.
        if (! selectedPacks.empty() && selectedPacks.back() == pack)
            setPackSelected (nullptr, false);
        break;
    }
}

void PackFileListLayer::importContentFiles()
{
    FileChoiceRequest request;
    request.title = t ("Open_File");
    request.start = juce::File (getReleaseContentFolder());
    // Every content extension goes into one pattern, joined by ";".
    juce::StringArray patterns;
    // Every kind a pack holds, arpeggios and pad data included.
    for (const auto* extension : { ContentFileExtensions::Voi, ContentFileExtensions::Vpi, ContentFileExtensions::Kit,
                                   ContentFileExtensions::Kpt, ContentFileExtensions::Sty, ContentFileExtensions::Arp,
                                   ContentFileExtensions::Mpd })
        patterns.add (patternOf (extension));
    request.patterns = patterns.joinIntoString (";");
    openChooser.chooseFiles (request, [this] (const juce::Array<juce::File>& chosen) {
        std::vector<juce::String> paths;
        // Default files and files that are not on disk are dropped.
        for (const auto& file : chosen)
            if (file != juce::File() && file.existsAsFile())
                paths.push_back (file.getFullPathName());
        // With nothing left, or with no pack shown in the content list, nothing is imported.
        if (paths.empty() || contentList->currentPack() == nullptr)
            return;
        // The folder of the first file is remembered.
        setReleaseContentFolder (juce::File (paths.front()).getParentDirectory().getFullPathName());
        // No recount here: the import's worker is adding to the pack. The pack-saved
        // notification, handled after the job, recounts.
        contentList->importFiles (paths);
    });
}

void PackFileListLayer::openBankSelect()
{
    auto* target = currentTarget();
    // Needs a target with at least one pack.
    if (target == nullptr || target->getPacks().empty())
        return;
    // Built once it stands in its dialog; without a main window it is gone already.
    juce::Component::SafePointer<BankSelectWindow> window (new BankSelectWindow (target->getPacks(), selectedPacks));
    showOverlayDialog (window.getComponent(), false, {}, 1, false);
    if (window != nullptr)
        window->init();
}

void PackFileListLayer::openProgramSelect()
{
    // Needs rows in the content list and a selected pack. The window gets the shown pack and the
    // content list's selected files.
    if (contentList->getRows().empty() || selectedPacks.empty())
        return;
    juce::Component::SafePointer<ProgramSelectWindow> window (
        new ProgramSelectWindow (selectedPacks.back(), contentList->getSelectedFiles()));
    showOverlayDialog (window.getComponent(), false, {}, 1, true);
    if (window != nullptr)
        window->initialise();
}

// --- Size calculation and export ----------------------------------------------------------------

void PackFileListLayer::calculateTargetSizes()
{
    auto* target = currentTarget();
    // The pack count is checked before any job is made.
    if (target == nullptr || ! checkPackCount (target->getPacks().size()))
        return;
    auto* window = new ReleaseWaitingWindow (ReleaseJobKind::calculateTargetSizes);
    // Fresh results first. The job fills the export page's bank and table for the target and the
    // current selection, and its result comes back in afterCalSizes.
    freshSizeResult();
    window->setCalcSizesJob (exportPage->getSoundBank().get(), &exportPage->getSizeTable(), target, selectedPacks);
    launch (window);
}

void PackFileListLayer::prepareExport()
{
    auto* target = currentTarget();
    // Packs with the same name stop the export before any measuring.
    if (target != nullptr && ! target->allPackNamesDistinct())
    {
        warn (t ("Release_Warning_Same_Pack_Name_In_Target"));
        return;
    }
    if (! checkPackCount (target != nullptr ? target->getPacks().size() : 0))
        return;
    auto* window = new ReleaseWaitingWindow (ReleaseJobKind::calculatePackSizes);
    freshSizeResult();
    // Measures every pack of the target; afterCalSize then opens the export view on success.
    window->setCalcSizeJob (exportPage->getSoundBank().get(), &exportPage->getSizeTable(), target->getPacks());
    launch (window);
}

void PackFileListLayer::leaveExportView()
{
    exportPage->clearSelection();
    showView (releasePacksView);
}

void PackFileListLayer::afterCalSize (ExpansionSizes sizes, int64_t calcTime, ReleaseTexts problemLines)
{
    auto* target = currentTarget();
    // A voice part size of 0 counts as failure. On success the size is stored in the target and
    // cached, then the export view opens.
    if (sizes.voicePartSize != 0 && target != nullptr)
    {
        exportPage->setSizes (sizes);
        target->setCalculationTime (calcTime);
        target->setSize ((int64_t) sizes.voicePartSize);
        target->storeCachedSize();
        targetSize = (uint64_t) target->getSize();
        targetSizeValid = true;
        refreshExportPage();
        showView (releaseExportView);
        return;
    }
    // On failure the export page's selection is dropped and the problem lines follow the error
    // heading.
    exportPage->clearSelection();
    warn (textsAfterHead (t ("Error"), problemLines));
}

void PackFileListLayer::afterCalSizes (int targetResult, ExpansionSizes targetSizes, int64_t calcTime, int packsResult,
                                       ExpansionSizes packsSizes, ReleaseTexts problemLines)
{
    auto* target = currentTarget();
    // A target result of -1 goes straight to the warning. Otherwise each part that returned 0 is
    // stored; with the target at 0 and the packs at -1, the target size is stored, the page
    // refreshed, and the warning still shown.
    if (targetResult != -1)
    {
        if (targetResult == 0 && target != nullptr)
        {
            exportPage->setSizes (targetSizes);
            target->setCalculationTime (calcTime);
            target->setSize ((int64_t) targetSizes.voicePartSize);
            target->storeCachedSize();
            cacheTargetSize (false);
        }
        if (packsResult == 0)
        {
            // With a single selected pack its size is stored in the pack. With several, the sum is
            // kept only on this page.
            if (selectedPacks.size() == 1)
            {
                auto& pack = selectedPacks.front();
                pack->setCalculationTime (calcTime);
                pack->setSize ((int64_t) packsSizes.voicePartSize);
                pack->storeCachedSize();
                selectedSize = (uint64_t) pack->getSize();
            }
            else
                selectedSize = packsSizes.voicePartSize;
            selectedSizeValid = true;
        }
        refreshExportPage();
        if (packsResult != -1)
            return;
    }
    warn (textsAfterHead (t ("Error"), problemLines));
}

void PackFileListLayer::exportExpansionFile()
{
    auto* target = currentTarget();
    const auto packs = target != nullptr ? target->getPacks() : ReleasePacks {};

    // The instrument's capacity is checked first, and its first excess key is the warning.
    if (const auto* key = firstCapacityExcessKey (exportPage->getSizes(), exportPage->chosenInstrumentInfo()))
    {
        warn (t (key));
        return;
    }

    const auto info = exportPage->chosenInstrumentInfo();
    // The per-file limit is in kilobytes: a limit of 512 gives 524288 bytes.
    const uint64_t limit = (uint64_t) info.fileLimitKb * 1024;
    if (const auto tooLarge = lastTooLargeCommonFile (packs, limit))
    {
        // The Chinese table names the pack first.
        const bool packFirst = language->getLanguage() == 2;
        // Only the order in which the pack and the entry are named changes with the language; the
        // text parts stay the same.
        const auto& a = packFirst ? tooLarge->packName : tooLarge->entryText;
        const auto& b = packFirst ? tooLarge->entryText : tooLarge->packName;
        warn (t ("Release_Export_Single_Common_File_Size_Exceed_Part1") + a
              + t ("Release_Export_Single_Common_File_Size_Exceed_Part2") + b
              + t ("Release_Export_Single_Common_File_Size_Exceed_Part3") + juce::String ((int) info.fileLimitKb)
              + t ("Release_Export_Single_Common_File_Size_Exceed_Part4"));
        return;
    }

    const auto request = chooserRequest ("Save_File", juce::File (getReleaseMpkFolder()),
                                         patternOf (ContentFileExtensions::Mpk), true);
    saveChooser.choose (request, [this, packs, info] (const juce::File& chosen) {
        const auto path = chosenPath (chosen);
        if (path.isEmpty())
            return;
        setReleaseMpkFolder (chosen.getParentDirectory().getFullPathName());
        ReleaseWaitingWindow* window = nullptr;
        // A bank kept from an earlier measurement means a plain export. Otherwise the results are
        // made fresh and the export measures as it goes.
        if (exportPage->getSoundBank() != nullptr)
            window = new ReleaseWaitingWindow (ReleaseJobKind::exportBin);
        else
        {
            freshSizeResult();
            window = new ReleaseWaitingWindow (ReleaseJobKind::exportBinWithMeasure);
        }
        window->setExportJob (exportPage->getSoundBank().get(), &exportPage->getSizeTable(), packs, info, path);
        // Work folders are passed only when one has been set.
        if (exportWorkFolder.isNotEmpty())
            window->setWorkFolders (exportWorkFolder, {});
        launch (window);
    });
}

void PackFileListLayer::afterExportBin (int result, bool measured, ReleaseTexts problemLines)
{
    // 0 is success and -2 means too large for flash; anything else shows the problem lines. A
    // failure that measured as it went also drops the export page's selection.
    if (result == 0)
    {
        showInfoBox ({}, t ("Release_Export_Bin_Success_Message"), false);
        return;
    }
    if (result == -2)
    {
        warn (t ("Release_Export_Flash1Size_Exceed"));
        return;
    }
    warn (textsAfterHead (t ("Release_Export_Bin_Fail_Message"), problemLines));
    if (measured)
        exportPage->clearSelection();
}
