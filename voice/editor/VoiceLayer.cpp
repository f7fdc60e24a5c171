/*
 * Runs the Voice page: a title bar with the file name, an audio notice and the open, new and save
 * buttons; a switch between the Common and Sample areas; and a front page while no voice is open.
 * openVoiceFile first tries the registered extension entries. Otherwise it asks about unsaved work
 * and starts a VoiceWaitingWindow job, whose voiceOpened result is posted back and shown by
 * showResult on the message thread. Entering and leaving the page starts and stops the preview
 * engine and the audio output. Incoming MIDI notes are mirrored on the sample keyboard.
 */
#include "voice/editor/VoiceLayer.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "platform/FilePaths.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"
#include "shared/PageState.h"
#include "voice/preview/AudioController.h"
#include "voice/preview/VoiceAudition.h"
#include "voice/sample/VoicePageControls.h"
#include "voice/select/VoiceConvertWindow.h"

namespace
{
// Height of the title bar. Both edit areas and the front page start below it, and paint draws the
// accent line at this y.
constexpr int titleHeight = 40;
constexpr int switchRadioGroup = 23507;
// The length above which shownFileName shortens a name.
constexpr int longestFileName = 32;
// The value of currentMainPage while this page is the main page; MIDI notes reach the keyboard
// only then.
constexpr int voicePage = 3;

// Carries the open job's result from the worker's post to handleMessage.
struct AfterOpenVoiceCallbackMessage : juce::Message
{
    AfterOpenVoiceCallbackMessage (bool o, const juce::String& p) : ok (o), path (p) {}
    bool ok;
    juce::String path;
};

juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }

// The kinds every open offers, in the dialog's order.
const char* const voiceExtensions[] = { ContentFileExtensions::Voi, ContentFileExtensions::Vpi,
                                        ContentFileExtensions::Kit, ContentFileExtensions::Kpt };

// True when the voice is unmodified or the user answers yes to the modal question; callers stop on
// false.
bool askAboutUnsavedVoice (const char* questionKey)
{
    return ! getCurrentVoice()->isModified()
           || showConfirmBoxModal (t ("Confirm"), t (questionKey), t ("YES"), t ("NO"));
}
} // namespace

// Returns the name to show and the full name for the tooltip, both with the extension but without
// the folder.
ShownFileName shownFileName (const juce::String& path)
{
    // Paths may be stored Windows paths: either separator ends a folder.
    const auto name = fileNameOfPath (path);
    const auto dotted = extensionOfPath (path);
    const auto base = name.dropLastCharacters (dotted.length());
    const auto extension = dotted.substring (1);

    ShownFileName result { base, base };
    // The dot counts toward the limit. For example, a 40-character base with extension voi gives
    // 40 + 3 + 1 = 44 > 32, so the first 28 characters are kept, followed by "..." and ".voi".
    if (base.length() + extension.length() + 1 > longestFileName)
        result.shown = base.substring (0, longestFileName - 1 - extension.length()) + "...";
    // A name without an extension is shown as its base alone, with no trailing dot.
    if (extension.isNotEmpty())
    {
        result.shown << "." << extension;
        result.full << "." << extension;
    }
    return result;
}

VoiceLayer::VoiceLayer (MainComponent& owner) : mainComponent (owner), voice (getCurrentVoice())
{
    MIDIController::getInstance()->addDelegate (this);
    // A sound-bank list opens the conversion window with the list filled in.
    addOpenEntry (".lst", [this] (const juce::String& path) { showVoiceConvertWindow (this, path); });
}

// The MIDI delegate is removed first, so no message reaches the keyboard while the areas are being
// destroyed. The timer is stopped before audioNotice goes, because timerCallback uses it.
VoiceLayer::~VoiceLayer()
{
    MIDIController::getInstance()->removeDelegate (this);
    frontPage.reset();
    sampleLayer.reset();
    commonLayer.reset();
    sampleButton.reset();
    commonButton.reset();
    openButton.reset();
    newButton.reset();
    saveButton.reset();
    stopTimer();
    audioNotice.reset();
    fileNameLabel.reset();
    titleBar.reset();
}

// --- Building ---------------------------------------------------------------------------

void VoiceLayer::createTitleBar()
{
    const int w = getWidth();
    titleBar = std::make_unique<VoiceTitleBar> (this);
    titleBar->setBounds (0, 0, w, titleHeight);
    titleBar->createButtons();
    addAndMakeVisible (*titleBar);

    fileNameLabel = std::make_unique<CustomLabel>();
    fileNameLabel->setBounds (w / 2 - 300, 0, 600, titleHeight);
    fileNameLabel->setFont (createAppFont (18.0f));
    fileNameLabel->setJustification (juce::Justification::centred);
    fileNameLabel->setTextColour (voiceCaptionColour);
    // Hovered for its tooltip, while a drag on it still moves the window.
    fileNameLabel->setClickable (true);
    // The title bar also gets the label's mouse events.
    fileNameLabel->addMouseListener (titleBar.get(), false);
    addAndMakeVisible (*fileNameLabel);

    // Left of the file buttons, clear of the file name (at most 32 characters).
    audioNotice = makeTitleNotice ("No_Audio_Output_Device", { w - 330, 0, 170, titleHeight }, 16.0f);
    addChildComponent (*audioNotice);

    // Pairs of the form {button, picture, x, width}, placed from the right edge of the title bar
    // inward.
    const std::tuple<std::unique_ptr<juce::ImageButton>*, const char*, int, int> buttons[] = {
        { &saveButton, VoicePictures::Save, w - 90, 20 },
        { &newButton, VoicePictures::New, w - 120, 20 },
        { &openButton, VoicePictures::Open, w - 150, 22 },
    };
    for (const auto& [button, picture, x, width] : buttons)
    {
        *button = std::make_unique<juce::ImageButton>();
        setPressedOverlayPicture (**button, picture);
        (*button)->setBounds (x, 10, width, 20);
        (*button)->addListener (this);
        // These are children of the title bar; showEditArea hides them while no voice is open.
        titleBar->addAndMakeVisible (**button);
    }
}

void VoiceLayer::createEditAreas()
{
    const std::tuple<std::unique_ptr<CustomImageButton>*, const char*, int> switches[] = {
        { &commonButton, "Common", 9 }, { &sampleButton, "Sample", 129 }
    };
    for (const auto& [button, key, x] : switches)
    {
        *button = std::make_unique<CustomImageButton>();
        setTwoStatePictures (**button, VoicePictures::Switch, VoicePictures::SwitchDown);
        setCaptionKey (**button, key, 18.0f);
        (*button)->setRadioGroupId (switchRadioGroup, juce::dontSendNotification);
        (*button)->setBounds (x, 9, 102, 32);
        (*button)->addListener (this);
        titleBar->addAndMakeVisible (**button);
    }

    // Both areas are built now to fill the space below the title. Switching areas later only
    // changes which one is visible.
    const auto area = getLocalBounds().withTrimmedTop (titleHeight);
    commonLayer = std::make_unique<VoiceEditCommonLayer> (*this);
    commonLayer->setBounds (area);
    // buildPages and buildContent run after setBounds, because they lay out their children from
    // the given bounds.
    commonLayer->buildPages();
    addAndMakeVisible (*commonLayer);

    sampleLayer = std::make_unique<VoiceEditSampleLayer> (*this);
    sampleLayer->setBounds (area);
    sampleLayer->buildContent();
    addAndMakeVisible (*sampleLayer);
}

void VoiceLayer::createFrontPage()
{
    frontPage = std::make_unique<VoiceFrontPage> (*this);
    frontPage->setBounds (getLocalBounds().withTrimmedTop (titleHeight));
    frontPage->buildContent();
    // The page itself is the delegate, so create and open requests come back to createVoice and
    // openVoiceFile.
    frontPage->setDelegate (this);
    addAndMakeVisible (*frontPage);
}

// --- Showing --------------------------------------------------------------------------------

void VoiceLayer::showEditArea()
{
    // The file buttons, area switches and file name show only with an open voice; the front page
    // shows only without one.
    juce::Component* editingParts[] = { openButton.get(), newButton.get(), saveButton.get(), commonButton.get(),
                                        sampleButton.get(), fileNameLabel.get() };
    for (auto* c : editingParts)
        c->setVisible (voiceOpen);
    frontPage->setVisible (! voiceOpen);
    showCurrentArea();
}

void VoiceLayer::showCurrentArea()
{
    // Both areas are hidden, then one is shown. Any currentArea other than sampleArea shows the
    // Common area.
    commonLayer->setVisible (false);
    sampleLayer->setVisible (false);
    const bool sample = currentArea == sampleArea;
    (sample ? sampleButton : commonButton)->setToggleState (true, juce::dontSendNotification);
    (sample ? static_cast<juce::Component*> (sampleLayer.get()) : commonLayer.get())->setVisible (true);
}

void VoiceLayer::setCurrentArea (int area)
{
    currentArea = area;
    showCurrentArea();
}

void VoiceLayer::refreshEditAreas()
{
    // The Common area receives a pointer into the current voice, so its edits change that voice
    // directly.
    commonLayer->setCommonParams (&voice->common);
    commonLayer->showCurrentTab();
    sampleLayer->refreshAll();
    showEditArea();
}

void VoiceLayer::updateFileNameLabel()
{
    const auto name = shownFileName (filePath);
    fileNameLabel->setText (name.shown, juce::dontSendNotification);
    fileNameLabel->setTooltip (name.full);
}

void VoiceLayer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (voiceAccentColour));
    g.fillRect (0, titleHeight, getWidth(), 1);
}

// --- Page hooks -----------------------------------------------------------------------------

void VoiceLayer::pageEntered()
{
    // ctrl+S reaches the page only when it has the focus. A page entered
    // before the window is on screen (a file named at start-up) takes it once
    // the window shows.
    setWantsKeyboardFocus (true);
    // The SafePointer makes a deferred call do nothing once the page is gone. Visibility and focus
    // are checked again when the call runs.
    const auto takeFocus = [page = juce::Component::SafePointer<VoiceLayer> (this)] {
        if (page != nullptr && page->isShowing() && ! page->hasKeyboardFocus (true))
            page->grabKeyboardFocus();
    };
    if (isShowing())
        takeFocus();
    else
        juce::MessageManager::callAsync (takeFocus);
    // The preview engine starts before the common parameters are applied to it.
    startPreviewEngine();
    applyCommonToPreview (voice->common);
    voice->sendCommonToDevice(); // sends only while linked
    if (auto* audio = AudioController::getInstance())
        audio->reopenOutputDevice();
    // Without an output the preview is silent: the page says why, until the
    // device dialog opens one.
    showAudioNotice();
    // The notice is rechecked every 500 ms, so it disappears once an output device opens.
    startTimer (500);
}

void VoiceLayer::showAudioNotice()
{
    const auto* audio = AudioController::existingInstance();
    // No controller at all and an empty output device name both count as no output.
    audioNotice->setVisible (audio == nullptr || audio->getOutputDeviceName().isEmpty());
}

void VoiceLayer::timerCallback() { showAudioNotice(); }

void VoiceLayer::pageLeft()
{
    // Held keys are released before the preview engine stops, and the output closes last.
    stopTimer();
    releaseHeldKeys();
    voice->stopPreviewEngine();
    if (auto* audio = AudioController::getInstance())
        audio->closeOutputDevice();
}

void VoiceLayer::releaseHeldKeys()
{
    auto& keyboard = sampleLayer->getKeyboard();
    // Keys that are sounding and shown as pressed are released through the keyboard, so its
    // display clears as well.
    for (int key = 0; key < VoiceManager::keyCount; ++key)
        if (voice->isNoteSounding (key) && keyboard.isNotePressed (key))
            keyboard.setNotePressed (key, 0, true);
    // A note the keyboard did not show as held is released all the same.
    voice->releaseAllAuditionKeys();
}

void VoiceLayer::midiMessageReceived (const juce::MidiMessage& message)
{
    // A voice-file job rewrites what the audition reads, until its result is shown.
    if (VoiceWaitingWindow::isBusy())
        return;

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    // Only the status nibble is kept. For example, 0x93 (note-on, channel 4) gives 0x90. An empty
    // message counts as neither note kind.
    const int kind = size > 0 ? (data[0] & 0xF0) : 0;
    if (kind == 0x80 || kind == 0x90)
    {
        // Off this page, note messages stop here. Other kinds still reach the audition below.
        if (currentMainPage != voicePage)
            return;
        if (size >= 3)
        {
            // A note-on with velocity 0 counts as a release. The keyboard is changed only when its
            // state differs.
            const bool down = kind == 0x90 && data[2] != 0;
            auto& keyboard = sampleLayer->getKeyboard();
            if (keyboard.isNotePressed (data[1]) != down)
                keyboard.setNotePressed (data[1], down ? 1 : 0, false);
        }
    }
    // Every message that passes the checks, including notes shorter than three bytes, goes to the
    // audition.
    voice->handleAuditionMidi (message);
}

// --- Document flows ------------------------------------------------------------------------

juce::String VoiceLayer::getOpenPatterns() const
{
    juce::StringArray patterns;
    for (const auto* extension : voiceExtensions)
        patterns.add (juce::String ("*") + extension);
    for (const auto& entry : openEntries)
        patterns.add ("*" + entry.extension);
    return patterns.joinIntoString (";");
}

void VoiceLayer::addOpenEntry (const juce::String& extension, std::function<void (const juce::String&)> open)
{
    // Stored in lower case so it matches openVoiceFile's lower-case comparison. With duplicate
    // extensions, the first one registered wins.
    openEntries.push_back ({ extension.toLowerCase(), std::move (open) });
}

FileChoiceRequest VoiceLayer::openRequest() const
{
    FileChoiceRequest request;
    request.title = t ("Open_File");
    // The dialog starts in the sound folder chosen for the current file path.
    request.start = juce::File (getSoundFolder (filePath));
    request.patterns = getOpenPatterns();
    return request;
}

void VoiceLayer::openFileByPath (const juce::String& path)
{
    const juce::File file (path);
    // An empty path and a missing file both get the same warning.
    if (path.isEmpty() || ! file.existsAsFile())
    {
        showWarningBox (t ("Error"), t ("File_Not_Exist"), false);
        return;
    }
    setSoundFolder (file.getParentDirectory().getFullPathName());
    openVoiceFile (path);
}

void VoiceLayer::openVoiceFile (juce::String path)
{
    const auto extension = extensionOfPath (path).toLowerCase();
    // A registered extension takes over the file completely and skips the unsaved-work question.
    for (const auto& entry : openEntries)
        if (entry.extension == extension)
        {
            entry.open (path);
            return;
        }

    if (! askAboutUnsavedVoice ("Voice_Modified_On_Open_Hint"))
        return;
    // Keys are released before the job starts, because it rewrites what the audition reads.
    releaseHeldKeys();
    auto* window = new VoiceWaitingWindow (openVoice);
    window->setFilePath (path);
    window->addDelegate (this);
    window->launchThread();
}

void VoiceLayer::voiceOpened (bool ok, juce::String path)
{
    // Called by the waiting window's job; the post moves the result to the message thread, where
    // handleMessage shows it.
    postMessage (new AfterOpenVoiceCallbackMessage (ok, path));
}

void VoiceLayer::handleMessage (const juce::Message& message)
{
    if (auto* m = dynamic_cast<const AfterOpenVoiceCallbackMessage*> (&message))
        showOpenResult (m->ok, m->path);
}

juce::String voiceOpenFailureMessage (const juce::String& path)
{
    // Kit or voice is decided by the extension alone. It only picks the wording when the file is
    // the wrong kind.
    const auto kit = fileForPath (path).hasFileExtension (".kit;.kpt");
    // Format_Error remains the reason for a damaged file.
    const char* reason = "Format_Error";
    switch (findVoiceFileProblem (path))
    {
        // An unreadable file is reported as cut short if it exists, and as missing otherwise.
        case VoiceFileProblem::unreadable: reason = fileForPath (path).existsAsFile() ? "File_Cut_Short_Hint" : "File_Not_Exist"; break;
        case VoiceFileProblem::notThisKind: reason = kit ? "Voice_File_Not_Kit_Hint" : "Voice_File_Not_Voice_Hint"; break;
        case VoiceFileProblem::newerVersion: reason = "File_Version_Too_High_Hint"; break;
        case VoiceFileProblem::cutShort: reason = "File_Cut_Short_Hint"; break;
        case VoiceFileProblem::damaged: break;
    }
    return t ("Release_Warning_File_Error_Part1") + path + t ("Release_Warning_File_Error_Part2") + "\n" + t (reason);
}

void VoiceLayer::showOpenResult (bool ok, const juce::String& path)
{
    // The failure text is built only when ok is false.
    showResult (ok, path, ok ? juce::String() : voiceOpenFailureMessage (path));
}

void VoiceLayer::showOpenedVoice (bool ok, const juce::String& path)
{
    showResult (ok, path, ok ? juce::String() : voiceOpenFailureMessage (path));
}

void VoiceLayer::showResult (bool ok, const juce::String& path, const juce::String& failureMessage)
{
    // A failed open kept the previous voice: the page, the preview and the
    // keyboard keep showing it.
    if (! ok)
    {
        showWarningBox (t ("Error"), failureMessage, false);
        return;
    }
    // filePath and the label change only on success.
    filePath = path;
    updateFileNameLabel();
    showVoice();
}

void VoiceLayer::showVoice()
{
    // voiceOpen is set before refreshEditAreas, because showEditArea reads it to choose between
    // the front page and the areas.
    voiceOpen = true;
    refreshEditAreas();
    commitVoiceToBuffer (voice);
    applyCommonToPreview (voice->common);
    voice->sendCommonToDevice(); // sends only while linked
}

void VoiceLayer::createGeneralVoice() { createVoice (false); }

void VoiceLayer::createDrumKit() { createVoice (true); }

void VoiceLayer::createVoice (bool drumKit)
{
    if (! askAboutUnsavedVoice ("Voice_Modified_On_New_Hint"))
        return;
    // With no path, the label goes empty and the next save starts in the sound folder.
    filePath.clear();
    updateFileNameLabel();
    voice->resetVoice (drumKit, false, true);
    showVoice();
}

void VoiceLayer::showCreateDialog()
{
    // The overlay owns the dialog once it is shown; the page keeps no pointer to it.
    auto* dialog = new VoiceCreateWindow (*this);
    dialog->buildContent();
    dialog->setDelegate (this);
    // Over the window this page is in; the application's main window otherwise.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        showOverlayDialogOver (window, dialog, true, t ("NEW"), juce::Justification::centred, false);
    else
        showOverlayDialog (dialog, true, t ("NEW"), juce::Justification::centred, false);
}

void VoiceLayer::saveVoice()
{
    FileChoiceRequest request;
    request.title = t ("Save_File");
    // A new voice starts in the sound folder rather than wherever the program runs.
    request.start = filePath.isEmpty() ? juce::File (getSoundFolder()) : fileForPath (filePath);
    // Only the current voice's own file kind is offered.
    request.patterns = "*" + voice->fileExtension();
    request.save = true;
    saveChooser.choose (request, [this] (const juce::File& chosen) {
        const auto path = chosen.getFullPathName();
        // A cancelled save yields an empty path and changes nothing.
        if (path.isEmpty())
            return;
        // The folder is remembered even if writing then fails.
        setSoundFolder (chosen.getParentDirectory().getFullPathName());
        if (! voice->saveToFile (path))
        {
            showWarningBox (t ("Error"), t ("Save_Failed"), false);
            return;
        }
        // The path and label follow the saved file only when writing succeeded.
        filePath = path;
        updateFileNameLabel();
    });
}

// --- Input ------------------------------------------------------------------------------------

void VoiceLayer::buttonClicked (juce::Button* button)
{
    if (button == openButton.get())
    {
        openChooser.choose (openRequest(), [this] (const juce::File& chosen) {
            // A cancelled chooser gives a default File, which opens nothing.
            if (chosen != juce::File())
                openFileByPath (chosen.getFullPathName());
        });
    }
    else if (button == saveButton.get())
        saveVoice();
    else if (button == newButton.get())
        showCreateDialog();
    else if (button == commonButton.get())
        setCurrentArea (commonArea);
    else if (button == sampleButton.get())
        setCurrentArea (sampleArea);
}

bool VoiceLayer::keyPressed (const juce::KeyPress& key)
{
    // Other keys, and ctrl+S with no voice open, return false so the key can go to other handlers.
    if (! voiceOpen || key.getTextDescription() != "ctrl + S")
        return false;
    saveVoice();
    return true;
}
