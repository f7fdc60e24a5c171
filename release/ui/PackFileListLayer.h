#pragma once
// The Release page: the fourth page of the main component. It shows one of
// three views: the front page (create or open a target, merge expansion
// files, the recent targets), the pack view (the target's packs on the left,
// the last selected pack's content files on the right, tools above them) and
// the export view (the export panel with the sizes against the chosen
// keyboard).
//
// Message thread only. The target notifications of the release manager and
// the results of the release jobs reach it as posted messages; notifications
// that arrive while a job runs are handled after the job's end, since only
// the job's worker may touch the release data until then.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomSkinColor.h"
#include "controls/FileChooserSeam.h"
#include "release/model/ReleaseJob.h"
#include "release/model/ReleasePageRules.h"
#include "release/ui/ExportComponent.h"
#include "release/ui/ReleaseFrontPage.h"
#include "release/ui/ReleaseListEvents.h"
#include "release/ui/TargetCreateOpenDelegate.h"
#include "voice/editor/VoiceTitleBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class MainComponent;
class LanguageManager;
class ReleaseWaitingWindow;
class PackComponent;
class PakContentComponent;
class TooltipComponent;

enum ReleasePageView
{
    releaseFrontView = 0,
    releasePacksView = 1,
    releaseExportView = 2
};

class PackFileListLayer : public juce::Component,
                          public PackEvent,
                          public ContentEvent,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener,
                          public TargetNotificationReceiver,
                          public ShowTypeChangeDelegate,
                          public TargetCreateOpenDelegate
{
public:
    explicit PackFileListLayer (MainComponent& owner);
    ~PackFileListLayer() override;

    // Once, after the main component placed the page.
    void buildLayout();
    void showView (int view);
    int getView() const { return view; }

    // Hooks of the main component.
    void pageEntered();
    void pageLeft();
    void refreshLanguage();

    // --- TargetCreateOpenDelegate --------------------------------------------------------
    void createTarget (const juce::String& path) override;
    void openTarget (const juce::String& path) override;

    // --- Targets ------------------------------------------------------------------------------
    void rebuildPackList();
    void rebuildRecentTargets();
    void saveTargetAs (const juce::String& path);
    void cacheTargetSize (bool refuseChanged);
    void cacheSelectedPackSize (bool refuseChanged);
    void refreshExportPage();

    // --- PackEvent -------------------------------------------------------------------------
    void clearPackSelection() override;
    void setPackSelected (PackPtr pack, bool selected) override;
    void packRemoved (PackPtr pack) override;
    void exportPack (PackPtr pack, juce::String path) override;
    void copyToNewPack (PackPtr pack) override;
    void packRenamed (PackPtr pack) override;
    std::vector<PackPtr> getSelectedPacks() override { return selectedPacks; }

    // --- ContentEvent ----------------------------------------------------------------------
    void copyToNewPack() override;
    void focusPackList() override;
    void contentsChanged() override;

    // --- ShowTypeChangeDelegate ------------------------------------------------------------
    void showTypeChanged() override { setFilterCaptions(); }

    // --- Packs and contents ------------------------------------------------------------------
    void showAddMenu();
    void menuItemChosen (int id);
    void createPack (const std::vector<ContentFileItem>& entries, const juce::String& name);
    void importPack();
    void importSoundFont();
    void importContentFiles();
    void openBankSelect();
    void openProgramSelect();
    void chooseFilter (int showType);
    void setFilterCaptions();
    void updateContentCounts (const RefPackInfo* pack);
    void showSelectedPackName();
    void selectLastPack();
    void scrollPackListToEnd();

    // --- Size calculation and export ---------------------------------------------------------
    void calculateTargetSizes();
    void prepareExport();
    void leaveExportView();
    void exportExpansionFile();

    // --- Job results -----------------------------------------------------------------------
    void afterOpenTarget (int result, ReleaseTexts problemLines) override;
    void afterExportPak (juce::String path) override;
    void afterImportPak (int result) override;
    void afterImportPaks (ReleasePacks added) override;
    void afterImportSF2 (ReleasePacks created, ReleaseNameLists names) override;
    void afterExportBin (int result, bool measured, ReleaseTexts problemLines) override;
    void afterCalSize (ExpansionSizes sizes, int64_t calcTime, ReleaseTexts problemLines) override;
    void afterCalSizes (int targetResult, ExpansionSizes targetSizes, int64_t calcTime, int packsResult,
                        ExpansionSizes packsSizes, ReleaseTexts problemLines) override;

    // --- Target notifications, handled after any running job --------------------------------
    void handleRecentTargetsChanged() override;
    void handleTargetChanged() override;
    void handleTargetFileSaved (juce::String path) override;
    void handlePackFileSaved (juce::String path) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void paint (juce::Graphics& g) override;
    // Over the content list of a pack whose file was not read: its file and why.
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent& e) override;

    // Tests give each run its own export work folder; empty: the program's.
    void setExportWorkFolder (const juce::String& folder) { exportWorkFolder = folder; }
    // Told the kind of every job the page starts, just before it starts.
    std::function<void (int jobKind)> onJobStarted;

    // What the page shows, for tests and for the main component.
    ExportComponent& getExportComponent() { return *exportPage; }
    ReleaseFrontPage& getFrontPage() { return *frontPage; }
    PackComponent& getPackList() { return *packList; }
    PakContentComponent& getContentList() { return *contentList; }
    juce::Viewport& getPackViewport() { return packViewport; }
    juce::Viewport& getContentViewport() { return contentViewport; }
    CustomComboBox& getRecentCombo() { return *recentCombo; }
    CustomLabel& getTargetLabel() { return *targetLabel; }
    CustomLabel& getPackNameLabel() { return *packNameLabel; }
    TooltipComponent& getTotals() { return *totals; }
    VoiceTitleBar& getTitleBar() { return *titleBar; }
    juce::ImageButton& getOpenButton() { return *openButton; }
    juce::ImageButton& getNewButton() { return *newButton; }
    juce::ImageButton& getSaveAsButton() { return *saveAsButton; }
    juce::ImageButton& getMergeButton() { return *mergeButton; }
    CustomImageButton& getBackButton() { return *backButton; }
    CustomImageButton& getNextButton() { return *nextButton; }
    CustomImageButton& getExportButton() { return *exportButton; }
    CustomImageButton& getAddButton() { return addButton; }
    CustomImageButton& getBankSelectButton() { return bankSelectButton; }
    CustomImageButton& getCalculateButton() { return calculateButton; }
    CustomImageButton& getImportButton() { return importButton; }
    CustomImageButton& getProgramButton() { return programButton; }
    CustomRadioButton& getAllFilter() { return allFilter; }
    CustomRadioButton& getVoiceFilter() { return voiceFilter; }
    CustomRadioButton& getStyleFilter() { return styleFilter; }
    ContentCounts getShownCounts() const { return { voices, kits, styles }; }
    uint64_t getTargetSize() const { return targetSize; }
    bool isTargetSizeValid() const { return targetSizeValid; }
    uint64_t getSelectedSize() const { return selectedSize; }
    bool isSelectedSizeValid() const { return selectedSizeValid; }
    juce::PopupMenu buildAddMenu();

private:
    void buildTitleBar();
    void buildPackTools();
    void buildLabels();
    void buildLists();
    void buildFrontPage();
    std::unique_ptr<CustomImageButton> makeTextButton (int centreX, int centreY, const char* key);
    void makeTool (CustomImageButton& tool, int x, const char* picture, const char* tooltipKey);
    void makeFilter (CustomRadioButton& filter, int x);
    void openTargetFromChooser();
    void newTargetFromChooser();
    void saveTargetAsFromChooser();
    void openMergeWindow();
    void setSelectionTools();
    // The recent combo back on the current target, and the label from it.
    void selectCurrentInCombo();
    // A release job window with the page as its delegate, launched.
    void launch (ReleaseWaitingWindow* window);
    // A new empty sound bank and size table for the export page.
    void freshSizeResult();
    bool checkPackCount (size_t packCount);
    ReleaseTarget* currentTarget() const;

    MyMenuLookAndFeel menuLook;
    std::unique_ptr<VoiceTitleBar> titleBar;
    std::unique_ptr<CustomLabel> targetLabel;
    std::unique_ptr<juce::ImageButton> openButton, newButton, saveAsButton, mergeButton;
    std::unique_ptr<CustomImageButton> backButton, nextButton, exportButton;
    std::unique_ptr<CustomLabel> exportHint;
    std::unique_ptr<CustomImageButton> comboFrame;
    std::unique_ptr<CustomComboBox> recentCombo;
    std::unique_ptr<ReleaseFrontPage> frontPage;
    // Declared first so that it outlives the totals it listens to.
    std::unique_ptr<juce::MouseListener> totalsPress;
    std::unique_ptr<TooltipComponent> totals;
    // The viewports outlive the lists, which stop their workers through them.
    juce::Viewport packViewport, contentViewport;
    std::unique_ptr<PackComponent> packList;
    std::unique_ptr<PakContentComponent> contentList;
    CustomImageButton addButton, bankSelectButton, calculateButton, importButton;
    CustomRadioButton allFilter, voiceFilter, styleFilter;
    CustomImageButton programButton;
    std::unique_ptr<CustomLabel> packNameLabel;
    std::unique_ptr<ExportComponent> exportPage;
    FileChooserSeam openChooser, saveChooser;

    MainComponent& mainComponent;
    LanguageManager* language = nullptr;
    std::vector<PackPtr> selectedPacks;
    uint64_t selectedSize = 0;
    bool selectedSizeValid = false;
    int voices = 0, kits = 0, styles = 0;
    uint64_t targetSize = 0;
    bool targetSizeValid = false;
    int view = -1;
    juce::String exportWorkFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackFileListLayer)
};
