/*
 * Edits the splits of the open voice, or of the selected key of a drum kit. The page holds a
 * keyboard on top, a split view below it, four tabbed sub-pages for the current split, buttons to
 * add, delete, solo and mute splits, and a popover for the audition velocity. Edits made on the
 * message thread change the voice model and reach the preview through commitVoiceToBuffer, often
 * after the reverb and chorus levels are sent again. Generator and velocity reports come from
 * other threads and are moved to the message thread with callAsync, each guarded by the self
 * pointer. File jobs run in a waiting window whose results arrive in handleMessage. buildContent
 * runs once after the page has its bounds, and refreshAll re-reads everything from the voice.
 */
#include "voice/editor/VoiceEditSampleLayer.h"
#include "controls/AlertSound.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/AppFolders.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"
#include "voice/model/VoiceSplitImport.h"
#include "voice/sample/VoicePageControls.h"

#include <algorithm>
#include <optional>

namespace
{
// Radio groups for the four tabs and for the solo and mute pair.
constexpr int tabRadioGroup = 23511;
constexpr int listenRadioGroup = 23513;
constexpr juce::uint32 rangeBarColour = 0xFFBC3D59;
constexpr juce::uint32 gridColour = 0xFF3E3E3E;
// Row counts handed to the split view, with fewer rows for the smaller kit view.
constexpr int voiceRows = 40, kitRows = 20;

juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }

// A two-state picture button, with no bounds or listener yet.
std::unique_ptr<CustomImageButton> pictureButton (const char* normal, const char* down)
{
    auto button = std::make_unique<CustomImageButton>();
    setTwoStatePictures (*button, normal, down);
    return button;
}

// The picture's own size, centred on the point.
juce::Rectangle<int> centredOn (const char* picture, int x, int y)
{
    // Example: a 20 x 20 picture at (w - 14, 48) gets x w - 24 and y 38.
    const auto image = getEmbeddedPicture (picture);
    return { x - image.getWidth() / 2, y - image.getHeight() / 2, image.getWidth(), image.getHeight() };
}

bool holdsSplits (const std::shared_ptr<DrumNoteDataUse>& key)
{
    // False for an empty key, a key without a split set, or a set that holds no split.
    return key != nullptr && key->splits != nullptr && key->splits->hasAnySplit();
}
} // namespace

VoiceEditSampleLayer::VoiceEditSampleLayer (VoiceLayer& ownerPage)
    : keyboard (std::make_unique<VoiceKeyboard> (this)), voice (getCurrentVoice()),
      languageManager (LanguageManager::getInstance()), owner (ownerPage), self (this)
{
    // Delete and ctrl+A reach the page when a click in it took the focus.
    setWantsKeyboardFocus (true);
    // The constructor registers for generator and device reports. Velocity reports are added at
    // the end of buildContent, once the velocity button exists.
    voice->addGeneratorDelegate (this);
    DeviceController::getInstance()->addDelegate (this);
    readDeviceKeyRange();
}

VoiceEditSampleLayer::~VoiceEditSampleLayer()
{
    // Every registration is removed before the popover and the split view go, so no report lands
    // on a half-destroyed page.
    DeviceController::getInstance()->removeDelegate (this);
    // Both removals wait for reports under way on other threads.
    voice->removeRealTimeVelDelegate (this);
    voice->removeGeneratorDelegate (this);
    keyboard->removeDelegate (this);
    popover.reset();
    splitView.reset();
}

// --- Building ---------------------------------------------------------------------------

void VoiceEditSampleLayer::createKeyboard()
{
    // A keyboard made earlier, such as the constructor's, stops having this page as delegate
    // before it is replaced.
    if (keyboard != nullptr)
        keyboard->removeDelegate (this);
    keyboard = std::make_unique<VoiceKeyboard> (this);
    // The keyboard starts at x 28 and ends at w - 32, which leaves the right-hand column to the
    // add, delete, solo and mute buttons.
    keyboard->setBounds (28, 8, getWidth() - 60, 61);
    keyboard->clearNoteMarks (voice->isDrumKit != 0);
    keyboard->layoutKeys();
    keyboard->addDelegate (this);
    addAndMakeVisible (*keyboard);
}

void VoiceEditSampleLayer::createSplitView()
{
    // Rebuilt from scratch, and the old view is taken off the page first.
    const bool kit = voice->isDrumKit != 0;
    if (splitView != nullptr)
        removeChildComponent (splitView.get());
    splitView = std::make_unique<SignControlsComponent> (this);
    addAndMakeVisible (*splitView);
    // A kit gets a small view at y 106, below the note box. A voice gets the full band from y 70
    // to 214, ending 28 pixels before the right edge.
    if (kit)
        splitView->setBounds (0, 106, 188, 108);
    else
        splitView->setBounds (0, 70, getWidth() - 28, 144);
    splitView->layoutRows (kit ? kitRows : voiceRows, keyboard.get(), kit);

    if (hintLabel != nullptr)
        removeChildComponent (hintLabel.get());
    // The hint label is recreated as well: always on top, hidden until showHint, and passing
    // clicks through to the split view.
    hintLabel = std::make_unique<juce::Label>();
    hintLabel->setBounds (0, 0, 100, 18);
    hintLabel->setAlwaysOnTop (true);
    hintLabel->setJustificationType (juce::Justification::centred);
    hintLabel->setFont (createAppFont (18.0f));
    hintLabel->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    hintLabel->setBorderSize ({ 0, 0, 0, 0 });
    hintLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*hintLabel);
    hintLabel->setVisible (false);
}

void VoiceEditSampleLayer::buildContent()
{
    // The order matters here. The split view lays out against the keyboard, updateListenButtons
    // needs solo and mute, showCurrentTab needs tabs and pages, and the velocity delegate is added
    // last, once its button exists.
    const int w = getWidth(), h = getHeight();
    createKeyboard();
    createSplitView();

    noteCaption = std::make_unique<CustomLabel>();
    noteCaption->setBounds (28, 69, 50, 36);
    noteCaption->setFont (createAppFont (18.0f));
    noteCaption->setJustification (juce::Justification::centredRight);
    noteCaption->setTextColour (voiceCaptionColour);
    noteCaption->setTextKey ("Voice_Sample_Note");
    noteCaption->setText (t ("Voice_Sample_Note"), juce::dontSendNotification);
    addAndMakeVisible (*noteCaption);

    noteBox = std::make_unique<CustomImageButton>();
    const auto boxPicture = getEmbeddedPicture (SamplePagePictures::NoteBox);
    setTwoStatePictures (*noteBox, SamplePagePictures::NoteBox, SamplePagePictures::NoteBox);
    // Centred on y 87, the middle of the 36-high note caption, so a 30-high picture goes at y 72.
    noteBox->setBounds (83, 69 + 18 - boxPicture.getHeight() / 2, boxPicture.getWidth(), boxPicture.getHeight());
    noteBox->disableClicks();
    addAndMakeVisible (*noteBox);

    noteNameLabel = std::make_unique<CustomLabel>();
    noteNameLabel->setBounds (noteBox->getBounds());
    noteNameLabel->setFont (createAppFont (18.0f));
    noteNameLabel->setJustification (juce::Justification::centred);
    noteNameLabel->setTextColour (voiceCaptionColour);
    addAndMakeVisible (*noteNameLabel);

    sampleNameLabel = std::make_unique<juce::Label>();
    // Uses the right half of the tab row, stopping 28 pixels short of the right edge.
    sampleNameLabel->setBounds (w / 2, h - 412, w / 2 - 28, 30);
    sampleNameLabel->setFont (createAppFont (18.0f));
    sampleNameLabel->setJustificationType (juce::Justification::centredRight);
    sampleNameLabel->setColour (juce::Label::textColourId, juce::Colour (0xFFBC3D59));
    sampleNameLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*sampleNameLabel);

    velocityCaption = std::make_unique<CustomLabel>();
    velocityCaption->setBounds (0, 8, 26, 18);
    // The keyboard starts at x 28 and the caption ends 2 pixels before it: the
    // longest translations fit only when the label may shrink from a smaller
    // font than the other captions'.
    velocityCaption->setFont (createAppFont (14.0f));
    velocityCaption->setTextKey ("Voice_Param_Name_RealTime_Vel");
    velocityCaption->setText (t ("Voice_Param_Name_RealTime_Vel"), juce::dontSendNotification);
    velocityCaption->setTextColour (voiceCaptionColour);
    addAndMakeVisible (*velocityCaption);

    velocityButton = std::make_unique<CustomImageButton>();
    const auto velocityPicture = getEmbeddedPicture (SamplePagePictures::Velocity);
    setTwoStatePictures (*velocityButton, SamplePagePictures::Velocity, SamplePagePictures::Velocity);
    // Centred in the 28-pixel column left of the keyboard, so a 20-wide picture gets x 4.
    velocityButton->setBounds ((28 - velocityPicture.getWidth()) / 2, 28, velocityPicture.getWidth(),
                               velocityPicture.getHeight());
    velocityButton->setFont (createAppFont (14.0f));
    velocityButton->setJustification (juce::Justification::centred);
    velocityButton->setTextInsets (0, 0, 0, 0);
    velocityButton->setTextColour (juce::Colours::white);
    velocityButton->setToggledTextColour (juce::Colours::white);
    velocityButton->setTooltipKey ("Voice_Param_Hint_RealTime_Vel");
    velocityButton->setTooltip (t ("Voice_Param_Hint_RealTime_Vel"));
    velocityButton->addListener (this);
    addAndMakeVisible (*velocityButton);
    // The button starts out showing the current audition velocity.
    showRealTimeVelocity();

    // All four sub-pages share the bottom 382 pixels; the tabs use the 30-pixel row above them.
    const auto area = juce::Rectangle<int> (0, h - 382, w, 382);
    basicPage = std::make_unique<VoiceEditSampleBasicLayer> (*this);
    pitchPage = std::make_unique<VoiceEditSamplePitchLayer> (*this);
    filterPage = std::make_unique<VoiceEditSampleFilterLayer> (*this);
    volumePage = std::make_unique<VoiceEditSampleVolumeLayer> (*this);
    for (auto* page : subPages())
    {
        page->setBounds (area);
        addAndMakeVisible (*page);
    }

    const std::pair<std::unique_ptr<CustomImageButton>*, const char*> tabs[] = {
        { &basicTab, "Voice_Sample_Tab_Basic" },
        { &pitchTab, "Voice_Sample_Tab_Pitch" },
        { &filterTab, "Voice_Sample_Tab_Filter" },
        { &volumeTab, "Voice_Sample_Tab_Volume" },
    };
    int x = 10;
    for (const auto& [tab, key] : tabs)
    {
        *tab = pictureButton (SamplePagePictures::Tab, SamplePagePictures::TabOn);
        setCaptionKey (**tab, key, 18.0f);
        (*tab)->setToggledTextColour (voiceAccentColour);
        (*tab)->setBounds (x, h - 412, 80, 30);
        (*tab)->setRadioGroupId (tabRadioGroup, juce::dontSendNotification);
        (*tab)->addListener (this);
        addAndMakeVisible (**tab);
        // Tabs step by 110, giving x 10, 120, 230 and 340.
        x += 110;
    }

    const std::tuple<std::unique_ptr<CustomImageButton>*, const char*, const char*, int> buttons[] = {
        { &addButton, SamplePagePictures::Add, SamplePagePictures::AddDown, 48 },
        { &deleteButton, SamplePagePictures::Delete, SamplePagePictures::DeleteDown, 82 },
        { &soloButton, SamplePagePictures::Solo, SamplePagePictures::SoloOn, 132 },
        { &muteButton, SamplePagePictures::Mute, SamplePagePictures::MuteOn, 166 },
    };
    // Centred on x w - 14, right of the split view, at y 48, 82, 132 and 166.
    for (const auto& [button, normal, down, y] : buttons)
    {
        *button = pictureButton (normal, down);
        (*button)->setBounds (centredOn (normal, w - 14, y));
        (*button)->addListener (this);
        addAndMakeVisible (**button);
    }
    // Solo and mute share one radio group, so at most one of them shows as toggled.
    soloButton->setRadioGroupId (listenRadioGroup, juce::dontSendNotification);
    muteButton->setRadioGroupId (listenRadioGroup, juce::dontSendNotification);

    for (auto* page : subPages())
        page->buildPage();

    showCurrentTab();
    updateListenButtons();
    voice->addRealTimeVelDelegate (this);
}

std::vector<VoiceEditSampleSubLayer*> VoiceEditSampleLayer::subPages() const
{
    // Null pages are skipped, so before buildContent the list is empty.
    std::vector<VoiceEditSampleSubLayer*> pages;
    for (VoiceEditSampleSubLayer* page : std::initializer_list<VoiceEditSampleSubLayer*> { basicPage.get(), pitchPage.get(),
                                                                                         filterPage.get(), volumePage.get() })
        if (page != nullptr)
            pages.push_back (page);
    return pages;
}

CustomImageButton* VoiceEditSampleLayer::getTabButton (int tab) const
{
    switch (tab)
    {
        case basicTabIndex: return basicTab.get();
        case pitchTabIndex: return pitchTab.get();
        case filterTabIndex: return filterTab.get();
        // Any other index, out-of-range ones included, gives the volume tab.
        default: return volumeTab.get();
    }
}

// --- Buttons, tabs and keys -----------------------------------------------------------------

void VoiceEditSampleLayer::buttonClicked (juce::Button* button)
{
    const juce::Button* tabs[] = { basicTab.get(), pitchTab.get(), filterTab.get(), volumeTab.get() };
    for (int i = 0; i < 4; ++i)
        if (button == tabs[i])
        {
            // A click on the tab already shown changes nothing.
            if (i != currentTab)
            {
                currentTab = i;
                showCurrentTab();
            }
            return;
        }

    // A second click on the active solo or mute goes back to hearing every split.
    if (button == soloButton.get())
        setListenMode (listenMode == listenSolo ? listenAll : listenSolo);
    else if (button == muteButton.get())
        setListenMode (listenMode == listenMute ? listenAll : listenMute);
    else if (button == addButton.get())
        showAddDialog();
    else if (button == deleteButton.get())
        deleteSelectedSplits();
    else if (button == velocityButton.get())
    {
        // popoverOpener marks the velocity popover as the one open, so a later velocity report or
        // close can recognise it. popoverValueChanged then writes the audition velocity.
        popoverOpener = velocityButton.get();
        openVelocityPopover (*velocityButton, voice->auditionVelocity);
    }
}

void VoiceEditSampleLayer::showCurrentTab()
{
    const auto pages = subPages();
    for (auto* page : pages)
        page->setVisible (false);
    // An out-of-range tab shows the volume page. pages is indexed by tab, so all four pages must
    // exist here.
    const int tab = currentTab >= basicTabIndex && currentTab <= filterTabIndex ? currentTab : volumeTabIndex;
    getTabButton (tab)->setToggleState (true, juce::dontSendNotification);
    pages[(size_t) tab]->setVisible (true);
}

bool VoiceEditSampleLayer::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a plain Delete is used; with Shift, Ctrl or Alt held the key is left to others.
    if (key.getKeyCode() == juce::KeyPress::deleteKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown())
    {
        deleteSelectedSplits();
        return true;
    }
    // Ctrl+A is consumed even when there is no split view to select in.
    if (key.getTextDescription() == "ctrl + A")
    {
        if (splitView != nullptr)
            splitView->selectAllSplits();
        return true;
    }
    return false;
}

// --- Listen mode -------------------------------------------------------------------------------

void VoiceEditSampleLayer::setListenMode (int mode)
{
    // Choosing the current mode again does nothing, and no commit is sent.
    if (mode == listenMode)
        return;
    listenMode = mode;
    updateListenButtons();
    applyListenMode (true);
}

void VoiceEditSampleLayer::updateListenButtons()
{
    // Both buttons are cleared first and then at most one is set, so listenAll leaves both off. No
    // notification is sent, so buttonClicked is not re-entered.
    soloButton->setToggleState (false, juce::dontSendNotification);
    muteButton->setToggleState (false, juce::dontSendNotification);
    if (listenMode == listenSolo)
        soloButton->setToggleState (true, juce::dontSendNotification);
    else if (listenMode == listenMute)
        muteButton->setToggleState (true, juce::dontSendNotification);
}

void VoiceEditSampleLayer::applyListenMode (bool commit)
{
    std::vector<SplitGroup*> all;
    // Gathers every split of the voice, or of every drum key, not only the selected key's.
    const auto gather = [&all] (const R8iInfoUse& splits) {
        for (const auto& layer : splits.layers)
            for (const auto& split : layer)
                all.push_back (split.get());
    };
    if (voice->isDrumKit != 0)
    {
        for (const auto& key : voice->drumNotes)
            if (key != nullptr && key->splits != nullptr)
                gather (*key->splits);
    }
    else if (voice->voiceSplits != nullptr)
        gather (*voice->voiceSplits);

    // Example: with splits A, B and C and B selected, solo excludes A and C, mute excludes only B,
    // and listenAll excludes none.
    for (auto* split : all)
        split->excluded = listenMode == listenSolo ? 1 : 0;
    if (listenMode != listenAll)
        for (const auto& bar : getSelectedSplits())
            bar->split->excluded = listenMode == listenSolo ? 0 : 1;

    // Callers that commit on their own pass false, so the voice is committed once.
    if (commit)
    {
        voice->sendReverbLevel();
        voice->sendChorusLevel();
        commitVoiceToBuffer (voice);
    }
}

// --- Refreshing ---------------------------------------------------------------------------------

void VoiceEditSampleLayer::reloadSplits()
{
    if (splitView == nullptr)
        return;
    // Kit key 0 shows no splits, and updateButtons also disables Add for it.
    const bool kitKeyZero = voice->isDrumKit != 0 && voice->selectedDrumNote == 0;
    splitView->setSplitSet (kitKeyZero ? nullptr : voice->currentSplits());
}

void VoiceEditSampleLayer::rebuildSplitView()
{
    createSplitView();
    reloadSplits();
    // A kit key that has splits always opens with one selected.
    if (voice->isDrumKit != 0 && splitView->getSelectedSplits().empty())
        splitView->getView().selectFirstSplit();
}

void VoiceEditSampleLayer::refreshSubPages()
{
    for (auto* page : subPages())
        page->refresh();
    showSampleName();
    updateButtons();
}

void VoiceEditSampleLayer::reloadSubPages()
{
    for (auto* page : subPages())
        page->refreshAllControls();
    showSampleName();
    updateButtons();
}

void VoiceEditSampleLayer::showSampleName()
{
    const auto bar = getCurrentSplit();
    sampleNameLabel->setText (bar != nullptr && bar->split != nullptr ? bar->split->sampleName() : juce::String(),
                              juce::dontSendNotification);
}

void VoiceEditSampleLayer::updateButtons()
{
    // Add is disabled on kit key 0, and Delete needs a selection.
    addButton->setEnabled (! (voice->isDrumKit != 0 && voice->selectedDrumNote == 0));
    deleteButton->setEnabled (! getSelectedSplits().empty());
}

void VoiceEditSampleLayer::refreshKeyboard()
{
    const bool kit = voice->isDrumKit != 0;
    // The keys are reset only when the voice switches between kit and voice mode.
    if (keyboard->isDrumMode() != kit)
    {
        keyboard->clearNoteMarks (kit);
        keyboard->resetKeys();
    }
    if (kit)
    {
        keyboard->setCurrentNote (voice->selectedDrumNote, false);
        for (int key = 0; key < VoiceManager::keyCount; ++key)
        {
            const auto& note = voice->drumNotes[(size_t) key];
            // Each key shows whether it holds splits and shows its exclusive group as a mark; an
            // empty key gets mark 0.
            keyboard->setNoteHasSound (key, holdsSplits (note));
            keyboard->setNoteMark (key, note != nullptr ? note->exclusiveGroup : 0);
        }
        noteNameLabel->setText (noteNumberToName (voice->selectedDrumNote), juce::dontSendNotification);
    }
    // The note caption, box and name are shown only for kits.
    noteCaption->setVisible (kit);
    noteBox->setVisible (kit);
    noteNameLabel->setVisible (kit);

    for (int key = 0; key < VoiceManager::keyCount; ++key)
        keyboard->setNotePressed (key, voice->soundingNotes[(size_t) key] != 0xFF ? 1 : 0, false);
    keyboard->setSpecialKeyMark ((voice->common[65] & 1) != 0);
}

// Re-reads everything from the voice: the keyboard, a rebuilt split view, every sub-page control,
// and then the listen mode without a commit.
void VoiceEditSampleLayer::refreshAll()
{
    refreshKeyboard();
    rebuildSplitView();
    for (auto* page : subPages())
        page->refreshAllControls();
    showSampleName();
    updateButtons();
    applyListenMode (false);
}

SignControlList VoiceEditSampleLayer::getSelectedSplits() const
{
    return splitView != nullptr ? splitView->getSelectedSplits() : SignControlList();
}

std::shared_ptr<SignControl> VoiceEditSampleLayer::getCurrentSplit() const
{
    return splitView != nullptr ? splitView->getCurrentSplit() : nullptr;
}

// --- Drum keys and transposition ------------------------------------------------------------------

void VoiceEditSampleLayer::noteStateChanged (int note, int velocity)
{
    // The keyboard's velocity only decides between on and off: a press plays at the audition
    // velocity and a release plays at 0.
    voice->playAuditionKey (note, velocity > 0 ? voice->auditionVelocity : 0, false);
}

void VoiceEditSampleLayer::noteClicked (int note)
{
    // Voices ignore key clicks. A kit selects the clicked key, clamped to 0..127, and shows its
    // splits.
    if (voice->isDrumKit == 0)
        return;
    voice->selectedDrumNote = (uint8_t) juce::jlimit (0, 127, note);
    noteNameLabel->setText (noteNumberToName (voice->selectedDrumNote), juce::dontSendNotification);
    showDrumKeySplits();
}

void VoiceEditSampleLayer::showDrumKeySplits()
{
    reloadSplits();
    // The listen mode is applied without a commit, because the commit below follows once the
    // sub-pages are reloaded.
    applyListenMode (false);
    reloadSubPages();
    voice->sendReverbLevel();
    voice->sendChorusLevel();
    commitVoiceToBuffer (voice);
    if (splitView != nullptr)
        splitView->resetCurrentIfNoSelection();
}

void VoiceEditSampleLayer::transposeDrumNotes (int s)
{
    auto& keys = voice->drumNotes;
    // Checked before anything moves: one key with splits that would land below 1 or above 127
    // refuses the whole shift. Example: s = 2 with splits on key 126 gives 128, so an alert sounds
    // and nothing changes.
    for (int k = 0; k < VoiceManager::keyCount; ++k)
        if (holdsSplits (keys[(size_t) k]) && (k + s < 1 || k + s > 127))
        {
            playAlertSound();
            return;
        }

    const auto exchange = [&keys] (int a, int b) {
        std::swap (keys[(size_t) a]->splits, keys[(size_t) b]->splits);
        std::swap (keys[(size_t) a]->exclusiveGroup, keys[(size_t) b]->exclusiveGroup);
    };
    // Shifting up walks down from 127 and shifting down walks up from 1, so each key with splits
    // moves onto a key already emptied, and the swap carries that empty key back. With s = 0 the
    // second loop swaps each key with itself.
    if (s > 0)
    {
        for (int k = 127; k >= 0; --k)
            if (holdsSplits (keys[(size_t) k]))
                exchange (k, k + s);
    }
    else
    {
        for (int k = 1; k <= 127; ++k)
            if (holdsSplits (keys[(size_t) k]))
                exchange (k, k + s);
    }

    // The selected key follows the shift, clamped to 0..127, and is then reloaded as if it had
    // been clicked.
    voice->selectedDrumNote = (uint8_t) juce::jlimit (0, 127, voice->selectedDrumNote + s);
    refreshKeyboard();
    noteClicked (voice->selectedDrumNote);
}

void VoiceEditSampleLayer::transposeSplits (int s)
{
    // With no split view, or when the split view refuses the transpose, an alert sounds and
    // nothing is committed.
    if (splitView == nullptr || ! splitView->transposeSelectedSplits (s))
    {
        playAlertSound();
        return;
    }
    if (pitchPage != nullptr)
    {
        // Only the two pitch cells that a transpose changes are refreshed.
        pitchPage->refreshControl (pitchPage->getTransposeCell());
        pitchPage->refreshControl (pitchPage->getOriginalNoteCell());
    }
    commitVoiceToBuffer (voice);
}

// --- Deleting -----------------------------------------------------------------------------------

void VoiceEditSampleLayer::deleteSelectedSplits()
{
    // With nothing selected there is no dialog. The answer reaches the page through self, so a
    // page that is gone by then is left alone, and only answer 1 deletes.
    if (getSelectedSplits().empty())
        return;
    showConfirmBox (t ("Confirm"), t ("Split_Delete_Hint"), t ("YES"), t ("NO"),
                    [page = self] (int answer) {
                        if (answer == 1 && page != nullptr && page->splitView != nullptr)
                            page->splitView->deleteSelectedSplits();
                    });
}

void VoiceEditSampleLayer::splitsRemoved (std::vector<std::shared_ptr<SplitGroup>> removed)
{
    // Each removed split is erased from the first layer that holds it.
    if (auto splits = voice->currentSplits())
        for (const auto& split : removed)
            for (auto& layer : splits->layers)
                if (auto it = std::find (layer.begin(), layer.end(), split); it != layer.end())
                {
                    layer.erase (it);
                    break;
                }
    // When every split is heard there is nothing to re-apply.
    if (listenMode != listenAll)
        applyListenMode (false);
    refreshSubPages();
    if (voice->isDrumKit != 0)
        keyboard->setNoteHasSound (voice->selectedDrumNote, holdsSplits (voice->drumNotes[voice->selectedDrumNote]));
    voice->sendReverbLevel();
    voice->sendChorusLevel();
    commitVoiceToBuffer (voice);
}

// --- Split view reports ------------------------------------------------------------------------

void VoiceEditSampleLayer::selectionChanged (int)
{
    // Solo and mute follow the selection, so a new selection changes what plays and is committed
    // at once.
    if (listenMode != listenAll)
        applyListenMode (true);
    refreshSubPages();
}

void VoiceEditSampleLayer::splitChanged (std::shared_ptr<SplitGroup> split)
{
    const auto bar = getCurrentSplit();
    // Only the current split's note-range cell can show the change, but the voice is committed
    // either way.
    if (bar != nullptr && bar->split == split && basicPage != nullptr)
        basicPage->refreshControl (basicPage->getNoteRangeCell());
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleLayer::showHint (juce::String text, int x, int y, juce::String side)
{
    if (splitView == nullptr || hintLabel == nullptr)
        return;
    // x and y arrive in split-view coordinates and are shifted by the view's position on the page.
    const auto offset = getLocalPoint (splitView.get(), juce::Point<int>());
    hintLabel->setText (text, juce::dontSendNotification);
    // Example: the 100-wide label at x 300 starts at 250 when centred, at 200 on the Left side and
    // at 300 on the Right.
    int left = x - hintLabel->getWidth() / 2;
    if (side == "Left")
    {
        hintLabel->setJustificationType (juce::Justification::centredRight);
        left = x - hintLabel->getWidth();
    }
    else if (side == "Right")
    {
        hintLabel->setJustificationType (juce::Justification::centredLeft);
        left = x;
    }
    else
        hintLabel->setJustificationType (juce::Justification::centred);
    hintLabel->setTopLeftPosition (left + offset.x, y + offset.y);
    hintLabel->setVisible (true);
}

void VoiceEditSampleLayer::hideHint()
{
    if (hintLabel != nullptr)
        hintLabel->setVisible (false);
}

// --- Audition velocity ------------------------------------------------------------------------------

void VoiceEditSampleLayer::showRealTimeVelocity()
{
    if (velocityButton != nullptr)
        velocityButton->setText (juce::String ((int) voice->auditionVelocity));
    // Any velocity popover still open is closed whenever the button's velocity is refreshed.
    if (popoverOpener != nullptr && popoverOpener == velocityButton.get())
    {
        popover.reset();
        popoverOpener = nullptr;
    }
}

void VoiceEditSampleLayer::openVelocityPopover (juce::Button& button, int value)
{
    popover.reset();
    popover = std::make_unique<VoicePopoverSlider> (this);
    popover->setBounds (getLocalBounds());
    const auto centre = button.getBounds().getCentre();
    popover->anchorX = centre.x;
    popover->anchorY = centre.y;
    // The range is 1..127, so the audition velocity can't be set to 0 here.
    popover->setRange (1, 127, value);
    popover->bubblePicture = getEmbeddedPicture (PopoverPictures::SmallBubble);
    popover->panelPicture = getEmbeddedPicture (PopoverPictures::Panel);
    popover->bubbleFontHeight = 14;
    popover->delegate = this;
    popover->buildControls();
    addAndMakeVisible (*popover);
}

void VoiceEditSampleLayer::popoverValueChanged (int value)
{
    // A value equal to the current velocity is not written back.
    if (value != voice->auditionVelocity)
        voice->setAuditionVelocity (value, false);
}

void VoiceEditSampleLayer::popoverClosed()
{
    // The button caption is refreshed only when the velocity popover was the one open.
    if (popoverOpener != nullptr && popoverOpener == velocityButton.get())
        showRealTimeVelocity();
    popover.reset();
    popoverOpener = nullptr;
}

// --- Link ----------------------------------------------------------------------------------------

void VoiceEditSampleLayer::readDeviceKeyRange()
{
    auto* device = DeviceController::getInstance();
    // When unlinked or without device info, the range is the full 0..127. Linked limits are masked
    // to 7 bits.
    const auto info = device->isLinked() ? device->getDeviceInfo() : nullptr;
    deviceLowKey = info != nullptr ? (juce::uint8) (info->lowLimit & 0x7F) : 0;
    deviceHighKey = info != nullptr ? (juce::uint8) (info->highLimit & 0x7F) : 127;
}

void VoiceEditSampleLayer::linkNeedUpdate()
{
    readDeviceKeyRange();
    // The common block is sent to the device only while linked; repaint redraws the range bar for
    // the new range.
    if (DeviceController::getInstance()->isLinked())
        voice->sendCommonToDevice();
    repaint();
}

// --- Reports from other threads ---------------------------------------------------------------------

bool VoiceEditSampleLayer::marksFollow (int key) const
{
    // A voice marks every key; a kit marks only its selected key, the one its split view shows.
    return splitView != nullptr && (voice->isDrumKit == 0 || key == voice->selectedDrumNote);
}

void VoiceEditSampleLayer::realTimeVelocityChanged()
{
    // These reports come from other threads. Each one is moved to the message thread and dropped
    // if the page is gone by then.
    juce::MessageManager::callAsync ([page = self] {
        if (page != nullptr)
            page->showRealTimeVelocity();
    });
}

void VoiceEditSampleLayer::generatorChanged()
{
    juce::MessageManager::callAsync ([page = self] {
        if (page != nullptr && page->splitView != nullptr)
            page->splitView->clearNoteMarks();
    });
}

void VoiceEditSampleLayer::generatorNoteOn (int key, int velocity)
{
    juce::MessageManager::callAsync ([page = self, key, velocity] {
        if (page != nullptr && page->marksFollow (key))
            page->splitView->markNote (key, velocity);
    });
}

void VoiceEditSampleLayer::generatorNoteOff (int key)
{
    juce::MessageManager::callAsync ([page = self, key] {
        if (page != nullptr && page->marksFollow (key))
            page->splitView->unmarkNote (key);
    });
}

// --- Painting -------------------------------------------------------------------------------------------

juce::Rectangle<int> VoiceEditSampleLayer::getRangeBar() const
{
    // Spans from the low key's left edge to the high key's right edge, offset by the keyboard's x
    // of 28, 4 pixels high at y 3.
    const int left = 28 + (int) keyboard->getKeyLeft (deviceLowKey);
    const int right = 28 + (int) keyboard->getKeyRight (deviceHighKey);
    return { left, 3, right - left, 4 };
}

void VoiceEditSampleLayer::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    if (splitView != nullptr)
    {
        g.setColour (juce::Colour (gridColour));
        // Two 1-pixel lines run along the split view's right edge, 3 pixels apart.
        const int r = splitView->getRight(), top = splitView->getY(), bottom = splitView->getBottom();
        if (bottom > top)
        {
            g.fillRect (r - 4, top, 1, bottom - top);
            g.fillRect (r - 1, top, 1, bottom - top);
        }
        // A voice gets a 4-pixel strip from the top down to the split view; a kit gets a 1-pixel
        // line at w - 32 down to the view's bottom.
        if (voice->isDrumKit == 0)
            g.fillRect (r - 4, 0, 4, top);
        else if (bottom > 0)
            g.fillRect (w - 32, 0, 1, bottom);
    }

    g.setColour (juce::Colour (voiceAccentColour));
    if (w > 0)
    {
        g.fillRect (0, 0, w, 1);
        // Accent lines at the top and at y 214, under the split band.
        g.fillRect (0, 214, w, 1);
    }

    g.setColour (juce::Colour (rangeBarColour));
    // The range bar is drawn last, over the top of the keyboard.
    g.fillRect (getRangeBar());
}

// --- Adding, importing and exporting splits ---------------------------------------------------------

namespace
{
juce::String patternsOf (std::initializer_list<const char*> extensions)
{
    // Each extension gets a leading "*" and they are joined with ";", so ".wav" alone gives
    // "*.wav".
    juce::StringArray patterns;
    for (const auto* extension : extensions)
        patterns.add (juce::String ("*") + extension);
    return patterns.joinIntoString (";");
}

FileChoiceRequest openFileRequest (const juce::String& patterns)
{
    FileChoiceRequest request;
    request.title = t ("Open_File");
    request.start = juce::File (getSoundFolder());
    request.patterns = patterns;
    return request;
}

// The chosen file when it exists (the sound folder follows it); a warning when
// it does not; nothing when the dialog was cancelled.
std::optional<juce::File> existingChoice (const juce::File& chosen)
{
    // An empty path means the dialog was cancelled, so no warning is shown.
    if (chosen.getFullPathName().isEmpty())
        return std::nullopt;
    if (! chosen.existsAsFile())
    {
        showWarningBox (t ("Error"), t ("File_Not_Exist"), false);
        return std::nullopt;
    }
    setSoundFolder (chosen.getParentDirectory().getFullPathName());
    return chosen;
}
} // namespace

void VoiceEditSampleLayer::showAddDialog()
{
    using E = ContentFileExtensions;
    // Kits also accept kit files.
    const auto patterns = voice->isDrumKit != 0 ? patternsOf ({ ".wav", E::Voi, E::Vpi, E::Kit, E::Kpt })
                                                : patternsOf ({ ".wav", E::Voi, E::Vpi });
    openChooser.choose (openFileRequest (patterns), [this] (const juce::File& chosen) {
        const auto file = existingChoice (chosen);
        if (! file)
            return;
        const auto extension = file->getFileExtension().toLowerCase();
        const auto path = file->getFullPathName();
        // The extension is lower-cased before comparing, and kit files are ignored for a voice.
        if (extension == ".wav")
            addWaveFile (path);
        else if (extension == E::Voi || extension == E::Vpi)
            launchJob (addSplitsFromVoice, path, 0);
        else if ((extension == E::Kit || extension == E::Kpt) && voice->isDrumKit != 0)
            launchJob (addSplitsFromKit, path, 0);
    });
}

void VoiceEditSampleLayer::launchJob (int jobKind, const juce::String& path, int note)
{
    // The page registers as the window's delegate before the job's thread starts.
    auto* window = new VoiceWaitingWindow (jobKind); // deletes itself when the job ends
    window->setFilePath (path);
    window->setTargetNote (note);
    window->addDelegate (this);
    window->launchThread();
}

void VoiceEditSampleLayer::addWaveFile (const juce::String& path)
{
    const bool kit = voice->isDrumKit != 0;
    int layer = 0, position = 0;
    // On success, layer and position locate the new split, which is then selected.
    const int result = voice->addWaveFileAsSplit (path, 1, kit, layer, position);
    if (result != VoiceManager::waveAdded)
    {
        // The model's codes: no free range, not a PCM WAV of one or two
        // channels, not 16 bits; a failed store or read is unknown.
        const char* message = result == VoiceManager::waveNoFreeRange ? "Cannot_Add_Split_Hint"
                              : result == VoiceManager::waveNotPcm    ? "Format_Error"
                              : result == VoiceManager::waveNot16Bit  ? "Voice_Wav_Bits_Error_Hint"
                                                                      : "Unknown_Error";
        showWarningBox (t ("Error"), t (message), false);
        return;
    }
    auto splits = voice->currentSplits();
    if (splitView != nullptr && splits != nullptr)
        splitView->selectSplit (splits->layers[(size_t) layer][(size_t) position], true, 1);
    if (kit)
        markDrumKey (voice->selectedDrumNote);
    voice->sendReverbLevel();
    voice->sendChorusLevel();
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleLayer::markDrumKey (int note)
{
    // Notes outside the keyboard are ignored.
    if (note >= 0 && note < VoiceManager::keyCount)
        keyboard->setNoteHasSound (note, holdsSplits (voice->drumNotes[(size_t) note]));
}

void VoiceEditSampleLayer::importToNote (int note)
{
    using E = ContentFileExtensions;
    openChooser.choose (openFileRequest (patternsOf ({ E::Voi, E::Vpi })), [this, note] (const juce::File& chosen) {
        if (const auto file = existingChoice (chosen))
            launchJob (importIntoDrumNote, file->getFullPathName(), note);
    });
}

void VoiceEditSampleLayer::exportNote (int note)
{
    FileChoiceRequest request;
    request.title = t ("Save_File");
    request.start = juce::File (getSoundFolder());
    // The extension follows whether the voice is a variant.
    request.patterns = patternsOf ({ voice->isVariant != 0 ? ContentFileExtensions::Vpi : ContentFileExtensions::Voi });
    request.save = true;
    saveChooser.choose (request, [this, note] (const juce::File& chosen) {
        const auto path = chosen.getFullPathName();
        if (path.isEmpty())
            return;
        // The sound folder follows the choice even when the save then fails.
        setSoundFolder (chosen.getParentDirectory().getFullPathName());
        // Told, as a failed save of the voice is.
        if (! voice->saveDrumNoteAsVoice (note, path))
            showWarningBox (t ("Error"), t ("Save_Failed"), false);
    });
}

void VoiceEditSampleLayer::deleteNote (int note)
{
    showConfirmBox (t ("Confirm"), t ("Drum_Note_Delete_Hint"), t ("YES"), t ("NO"), [page = self, note] (int answer) {
        if (answer == 1 && page != nullptr)
            page->deleteDrumNote (note);
    });
}

void VoiceEditSampleLayer::deleteDrumNote (int note)
{
    // Out-of-range or empty keys do nothing. Only a change to the selected key reloads the split
    // view and reaches the preview.
    if (note < 0 || note >= VoiceManager::keyCount || voice->drumNotes[(size_t) note] == nullptr)
        return;
    voice->drumNotes[(size_t) note]->splits->clearLayers();
    markDrumKey (note);
    if (note != voice->selectedDrumNote)
        return;
    reloadSplits();
    refreshSubPages();
    voice->sendReverbLevel();
    voice->sendChorusLevel();
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleLayer::handleMessage (const juce::Message& message)
{
    // Other messages are ignored.
    if (auto* voi = dynamic_cast<const AfterAddSplitsFromVoiMessage*> (&message))
        afterSplitsAddedFromVoice (voi->result);
    else if (auto* import = dynamic_cast<const AfterImportVoiceCallbackMessage*> (&message))
        afterVoiceImported (import->result, import->note);
    else if (auto* kit = dynamic_cast<const AfterAddSplitsFromKitMessage*> (&message))
        afterSplitsAddedFromKit (kit->result);
}

void VoiceEditSampleLayer::showAddedSplits (bool refreshAllKeys)
{
    // The selection and the current split are saved as split groups, because reloading replaces
    // the bars; they are restored afterwards.
    std::vector<std::shared_ptr<SplitGroup>> chosen;
    for (const auto& bar : getSelectedSplits())
        chosen.push_back (bar->split);
    const auto current = getCurrentSplit();
    const auto currentSplit = current != nullptr ? current->split : nullptr;
    // A full keyboard refresh is used when many keys may have changed; otherwise only the selected
    // kit key's mark is updated.
    if (refreshAllKeys)
        refreshKeyboard();
    else if (voice->isDrumKit != 0)
        markDrumKey (voice->selectedDrumNote);
    reloadSplits();
    if (splitView != nullptr)
        splitView->setSplits (chosen, currentSplit);
    applyListenMode (false);
    reloadSubPages();
    voice->sendReverbLevel();
    voice->sendChorusLevel();
    commitVoiceToBuffer (voice);
}

void VoiceEditSampleLayer::afterSplitsAddedFromVoice (int result)
{
    switch (result)
    {
        case splitsAdded:
            showAddedSplits (false);
            break;
        case splitsDeclined: // the user kept the layers: nothing was added
            break;
        case splitsNoneInFile:
            showWarningBox (t ("Error"), t ("Voice_File_Has_No_Split_Hint"), false);
            break;
        // A result of -2 gets the hint that the voice cannot be used as a drum.
        case -2:
            showWarningBox (t ("Error"), t ("Voice_Cannot_Use_As_Drum_Hint"), false);
            break;
        default:
            showWarningBox (t ("Error"), t ("Error"), false);
            break;
    }
}

void VoiceEditSampleLayer::afterSplitsAddedFromKit (int result)
{
    // Keys may have been added even when some failed or were declined.
    showAddedSplits (true);
    // Declined keys are not treated as an error.
    if (result != splitsAdded && result != splitsDeclined)
        showWarningBox (t ("Error"), t ("Error"), false);
}

void VoiceEditSampleLayer::afterVoiceImported (int result, int note)
{
    // Any nonzero result is a failure, and -2 again gets its own hint.
    if (result != 0)
    {
        showWarningBox (t ("Error"), t (result == -2 ? "Voice_Cannot_Use_As_Drum_Hint" : "Error"), false);
        return;
    }
    markDrumKey (note);
    // Another key only gets its mark; the selected key reloads its splits and commits.
    if (note != voice->selectedDrumNote)
        return;
    showDrumKeySplits();
}
