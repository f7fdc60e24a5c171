/*
 * The Arpeggio page. It keeps the current ArpData in its engine and builds the title bar, step
 * matrix, basic and phrase panels, keyboard, preview area and step parameter area, showing only
 * those that fit the arpeggio's type. New, converted and opened arpeggios all pass through
 * install, which closes the dialogs that hold the old parameters, swaps the data into the engine,
 * restarts a running player and marks the work as modified; only a successful saveTo clears that
 * mark. The step fields write into the selected ArpStep after a range check and then show back the
 * value that was kept. While a preview runs, keys reach the engine through noteStateChanged, and
 * keysGiven records which keys it was handed, so each release gives them back.
 */
#include "arpeggio/ArpLayer.h"

#include "arpeggio/ArpBatchConvertWindow.h"
#include "arpeggio/ArpPagePictures.h"
#include "arpeggio/core/ArpFile.h"
#include "arpeggio/core/ArpStepEntry.h"
#include "arpeggio/panels/ArpMoreCtrls.h"
#include "arpeggio/panels/ArpSynthCtrls.h"
#include "controls/ApplicationDelegate.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "controls/MissingFileWarning.h"
#include "device/DeviceVoiceTable.h"
#include "platform/FilePaths.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"

namespace
{
const juce::Colour grey (0xFF909090), white (0xFFFFFFFF), accent (0xFF2D9C64), dark (0xFF3E3E3E);
const juce::Colour pressedOverlay (0x802D9C64);
constexpr float fontHeight = 22.0f;

// Page geometry: the panels fill the left, the preview and step areas the
// right, the keyboard the bottom.
constexpr int titleHeight = 40;
// The panels run from x 0 to 680 and from y 40 to 544, so they are 504 high; the keyboard starts
// at 546, below the line painted at 544.
constexpr int panelWidth = 680, panelBottom = 544;
constexpr int areaHeadingHeight = 34;
// The step area spans y 200 to 544, 344 high, below the preview controls on the right.
constexpr int stepAreaTop = 200;
// The combo id of the "VelocityAsKey" item; a number typed into the box takes the place of that
// selection.
constexpr int velocityAsKeyId = 1;

// Indexed by type - arpUp in refreshTitle, one key per basic type from arpUp to arpRandom, in that
// order.
const char* const basicTitleKeys[] = { "Basic_Up", "Basic_Down", "Basic_Alt_1", "Basic_Alt_2", "Basic_AsPlayed",
                                       "Basic_Random" };

// Both ends count: inRange (100, 1, 100) is true and inRange (0, 1, 100) is false.
bool inRange (int value, int low, int high) { return value >= low && value <= high; }

juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }

// A field that takes no entry now is dimmed, so that the one that does stands out.
void enableField (juce::TextEditor& field, bool enabled)
{
    field.setEnabled (enabled);
    // Setting the alpha as well as disabling the field makes the dimming visible at a glance.
    field.setAlpha (enabled ? 1.0f : 0.4f);
}

juce::String fileErrorMessage (const juce::String& path, const char* reasonKey)
{
    // Builds the path between two translated parts, then adds the reason on its own line.
    return t ("Release_Warning_File_Error_Part1") + path + t ("Release_Warning_File_Error_Part2") + "\n" + t (reasonKey);
}

// A named pipe or a device: the shared read never reads it, and says nothing.
bool isNotPlainFile (const juce::String& path, const std::vector<uint8_t>& bytesRead)
{
    // True only when nothing was read, no size could be read, and yet something exists at the
    // path.
    return bytesRead.empty() && ! readableFileSize (path) && fileForPath (path).exists();
}

// The warning for an ".arp" file that does not open: its path and why (cut
// short, not an arpeggio file, not a plain file, or not a file that reads).
juce::String arpOpenFailureMessage (const juce::String& path, const std::vector<uint8_t>& bytesRead,
                                    ArpFileProblem problem)
{
    // Format_Error stays when bytes were read but did not form an arpeggio file and were not cut
    // short.
    const char* reason = "Format_Error";
    if (isNotPlainFile (path, bytesRead))
        reason = "Release_Mpk_Not_Plain_File_Hint";
    // Nothing read from a file that is not empty: it is not a file that reads.
    else if (bytesRead.empty() && readableFileSize (path).value_or (1) != 0)
        reason = "Unknown_Error";
    else if (problem == ArpFileProblem::cutShort)
        reason = "File_Cut_Short_Hint";
    return fileErrorMessage (path, reason);
}
} // namespace

// The voice types offered by the preview's voice picker, passed to VoiceSelectWindow as they
// stand.
const std::vector<uint32_t> ArpLayer::previewVoiceTypes { 0, 1, 2, 3, 8, 9, 10, 11 };

ArpLayer::ArpLayer (MainComponent& owner) : mainComponent (owner), languageManager (LanguageManager::getInstance())
{
    // The engine holds a default ArpData from the start; the front page covers the panels until
    // install replaces it.
    engine.setData (std::make_unique<ArpData>());

    // The preview starts with the first voice of the voice list.
    const auto lists = DeviceVoiceTable::getInstance()->getLists();
    if (! lists->presetCategories.empty() && ! lists->presetCategories.front().voices.empty())
        if (const auto& first = lists->presetCategories.front().voices.front())
            previewVoice = first->key();

    // Both registrations are undone in the destructor before anything else.
    juce::MessageManager::getInstance()->registerBroadcastListener (this);
    MIDIController::getInstance()->addDelegate (this);
}

ArpLayer::~ArpLayer()
{
    MIDIController::getInstance()->removeDelegate (this);
    juce::MessageManager::getInstance()->deregisterBroadcastListener (this);
    // Stopped here, so no timer call can reach a page being torn down.
    stopTimer();

    // Dialogs still open hold the page, its engine or its player.
    if (auto* parent = getParentComponent())
    {
        // The overlays are gathered first and closed afterwards, because closing one changes the
        // parent's children during the loop. SafePointers skip any overlay that an earlier close
        // already deleted.
        std::vector<juce::Component::SafePointer<juce::Component>> open;
        for (auto* child : parent->getChildren())
            if (auto* overlay = dynamic_cast<CustomDialogComponent*> (child))
            {
                auto* content = overlay->getContent();
                auto* picker = dynamic_cast<VoiceSelectWindow*> (content);
                auto* keyWindow = dynamic_cast<ArpSelectKeyWindow*> (content);
                // Every create, synth, more-controls and batch dialog is closed, as is any key
                // window; a voice picker is closed only when this page owns it.
                if (dynamic_cast<ArpCreateWindow*> (content) != nullptr || dynamic_cast<ArpSynthCtrls*> (content) != nullptr
                    || dynamic_cast<ArpMoreCtrls*> (content) != nullptr
                    || dynamic_cast<ArpBatchConvertWindow*> (content) != nullptr
                    || (picker != nullptr && picker->getOwner() == this) || keyWindow != nullptr)
                    open.emplace_back (overlay);
            }
        for (auto& overlay : open)
            if (overlay != nullptr)
                closeOverlayDialog (overlay.getComponent());
    }

    // The pro page was handed the player and the engine, so it goes before the player.
    proPage.reset();
    if (keyboard != nullptr)
        keyboard->removeDelegate (this);
    if (player != nullptr)
    {
        player->removeDelegate (this);
        player->setPhraseReader (nullptr); // the reader goes with the phrase panel
        // The delegate and the phrase reader are removed first, so the player holds no pointer
        // into this page when it is destroyed.
        player.reset();
    }
}

// --- Building ----------------------------------------------------------------------

void ArpLayer::buildUi()
{
    // The title bar comes first because refreshTitle writes into its label; refreshVoiceName comes
    // last because it needs the voice button built by buildPreviewArea.
    buildTitleBar();
    buildOutputNotice();

    matrix = std::make_unique<ArpMatrix> (this);
    matrix->setBounds (0, titleHeight, panelWidth, panelBottom - titleHeight);
    matrix->buildColumns();
    matrix->setDataSource (&engine);
    // Added hidden; showPageForType shows it only for step arpeggios.
    addChildComponent (*matrix);

    basicPanel = std::make_unique<ArpBasicSelect> (this);
    // The basic panel starts one pixel lower than the others, below the accent line painted at y
    // 40, so that line stays visible above it.
    basicPanel->setBounds (0, titleHeight + 1, panelWidth, panelBottom - titleHeight - 1);
    basicPanel->buildControls();
    basicPanel->setEngine (&engine);
    basicPanel->setDelegate (this);
    addChildComponent (*basicPanel);

    phrasePanel = std::make_unique<ArpPhraseLayer> (this);
    phrasePanel->setBounds (0, titleHeight, panelWidth, panelBottom - titleHeight);
    phrasePanel->buildControls();
    phrasePanel->setEngine (&engine);
    phrasePanel->setDelegate (this);
    addChildComponent (*phrasePanel);

    keyboard = std::make_unique<CustomKeyboard> (this, 21, 108);
    // Centred horizontally: on a page 1200 wide it would start at x 80.
    keyboard->setBounds ((getWidth() - 1040) / 2, panelBottom + 2, 1040, 131);
    keyboard->layoutKeys();
    keyboard->addDelegate (this);
    addAndMakeVisible (*keyboard);

    buildPreviewArea();
    buildStepArea();

    // The player takes the held keys from the keyboard through this lambda, or an empty list once
    // the keyboard is gone. arpPlayStarted reads each entry with the velocity in the high byte and
    // the note in the low bits.
    player = std::make_unique<ArpPlayer> ([this] { return keyboard != nullptr ? keyboard->getNoteList()
                                                                              : std::vector<uint16_t>(); });
    player->setEngine (&engine);
    player->addDelegate (this);

    frontPage = std::make_unique<ArpFrontPage> (this);
    // Added after the panels, so it lies over them and covers everything below the title bar until
    // showPageForType hides it.
    frontPage->setBounds (0, titleHeight, getWidth(), getHeight() - titleHeight);
    frontPage->buildContent();
    frontPage->setDelegate (this);
    addAndMakeVisible (*frontPage);

    refreshVoiceName();
}

void ArpLayer::buildTitleBar()
{
    // Buttons left of centre are placed from the left edge, and the file buttons from the right
    // edge w.
    const int w = getWidth();
    titleBar = std::make_unique<ArpTitleBar> (this);
    titleBar->setBounds (0, 0, w, titleHeight);
    titleBar->createButtons();
    addAndMakeVisible (*titleBar);

    // A child of the bar that takes no clicks: a drag on it still moves the window.
    titleLabel = makeArpTextLabel ({}, { w / 2 - 300, 0, 600, titleHeight }, 18.0f, juce::Justification::centred, grey);
    titleBar->addAndMakeVisible (*titleLabel);

    // Synth and batch are shown from the start; open, new and save sit at w - 150, w - 120 and w -
    // 90 and stay hidden until showPageForType.
    const std::tuple<std::unique_ptr<juce::ImageButton>*, const char*, juce::Rectangle<int>, bool> buttons[] = {
        { &synthButton, ArpPagePictures::Synth, { 10, 10, 20, 20 }, true },
        { &batchButton, ArpPagePictures::Batch, { 40, 10, 20, 20 }, true },
        { &openButton, ArpPagePictures::Open, { w - 150, 10, 22, 20 }, false },
        { &newButton, ArpPagePictures::New, { w - 120, 10, 20, 20 }, false },
        { &saveButton, ArpPagePictures::Save, { w - 90, 10, 20, 20 }, false },
    };
    for (const auto& [button, picture, bounds, shown] : buttons)
    {
        *button = std::make_unique<juce::ImageButton>();
        // The pressed overlay colour is passed to setArpPicture for each title button.
        setArpPicture (**button, picture, pressedOverlay);
        (*button)->setBounds (bounds);
        (*button)->addListener (this);
        titleBar->addChildComponent (**button);
        (*button)->setVisible (shown); // open, new and save once an arpeggio exists
    }
}

void ArpLayer::buildOutputNotice()
{
    // Where the Voice page says it has no audio output: left of the file buttons.
    outputNotice = makeTitleNotice ("Arp_No_MIDI_Output_Hint", { getWidth() - 480, 0, 320, titleHeight }, 15.0f);
    addChildComponent (*outputNotice);
    // Sets the notice's first state at once, instead of waiting for the page to become visible.
    showOutputNotice();
}

void ArpLayer::showOutputNotice()
{
    if (outputNotice != nullptr)
        outputNotice->setVisible (! MIDIController::getInstance()->isOutputOpen());
}

void ArpLayer::visibilityChanged()
{
    // The device dialog opens and closes outputs, from its worker too, and a
    // keyboard can be unplugged: the notice follows them while it can be seen.
    if (isVisible())
    {
        showOutputNotice();
        // The timer runs only while the page is visible and is stopped when the page is hidden.
        startTimer (500);
    }
    else
        stopTimer();
}

// The returned reference stays valid after the move into decorations, because moving the
// unique_ptr does not move the label.
CustomLabel& ArpLayer::addAreaLabel (juce::Component& parent, const char* key, juce::Rectangle<int> bounds,
                                     int justification)
{
    auto label = makeArpLabel (key, bounds, fontHeight, justification, grey);
    auto& shown = *label;
    parent.addAndMakeVisible (shown);
    decorations.push_back (std::move (label));
    return shown;
}

// A null captionKey leaves the caption empty, for buttons whose text is set elsewhere; the voice
// button, for example, gets the voice name.
std::unique_ptr<CustomImageButton> ArpLayer::makeAreaButton (const char* captionKey, const char* picture,
                                                             juce::Rectangle<int> bounds, juce::Component& parent)
{
    auto button = std::make_unique<CustomImageButton>();
    setArpPicture (*button, picture, pressedOverlay);
    button->setFont (createAppFont (fontHeight));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (white);
    if (captionKey != nullptr)
    {
        button->setTextKey (captionKey);
        button->setText (languageManager->translate (captionKey));
    }
    button->setBounds (bounds);
    button->addListener (this);
    parent.addAndMakeVisible (*button);
    return button;
}

void ArpLayer::buildPreviewArea()
{
    // The right-hand area starts at x 681, just past the divider at x 680.
    const int left = panelWidth + 1, width = getWidth() - left;
    addAreaLabel (*this, "Preview", { left, titleHeight + 1, width, areaHeadingHeight }, juce::Justification::centred);

    addAreaLabel (*this, "Voice", { 688, 88, 100, 40 }, juce::Justification::centredRight);
    voiceButton = makeAreaButton (nullptr, ArpPagePictures::VoiceButton, { 800, 88, 290, 40 }, *this);
    // The voice button takes a 20-point font in place of the 22-point one makeAreaButton sets.
    voiceButton->setFont (createAppFont (20.0f));

    // The switch is built as two buttons, off and on; show (false) starts it in the off state.
    latchSwitch.build (*this, *this, { 690, 145, 200, 40 }, 20.0f);
    setArpPicture (*latchSwitch.off, ArpPagePictures::LatchOff);
    setArpPicture (*latchSwitch.on, ArpPagePictures::LatchOn);
    latchSwitch.setCaptionKey ("KeyboardLatch");
    latchSwitch.show (false);

    previewButton = makeAreaButton ("Preview", ArpPagePictures::Preview, { 910, 145, 180, 40 }, *this);
    // Preview and stop share the same bounds, and only one is visible at a time; arpPlayStarted
    // and arpPlayStopped swap them.
    stopButton = makeAreaButton ("Stop", ArpPagePictures::Stop, { 910, 145, 180, 40 }, *this);
    stopButton->setVisible (false);

    // For every type, once an arpeggio exists: the playing parameters belong to all of them.
    moreCtrlsButton = makeAreaButton ("MoreCtrls", ArpPictures::DialogButton, { 905, 470, 180, 40 }, *this);
    moreCtrlsButton->setVisible (false);
}

CustomTextEditor& ArpLayer::addField (std::unique_ptr<CustomTextEditor>& field, juce::Rectangle<int> bounds,
                                      int maxLength, const juce::String& allowed, const char* backing)
{
    // The backing picture is added before its field, so the field is drawn on top; a null backing
    // adds only the field.
    if (backing != nullptr)
    {
        auto picture = makeArpBacking (backing, bounds);
        stepArea->addAndMakeVisible (*picture);
        decorations.push_back (std::move (picture));
    }
    field = makeArpField (bounds, fontHeight, maxLength, allowed, white);
    field->addListener (this);
    stepArea->addAndMakeVisible (*field);
    return *field;
}

void ArpLayer::buildStepArea()
{
    // Shown for step arpeggios only; its own coordinates start at the area's top left.
    const int left = panelWidth + 1, width = getWidth() - left;
    // The step area's own coordinates start at its top left, so y 50 inside it is y 250 on the
    // page.
    stepArea = std::make_unique<juce::Component>();
    stepArea->setBounds (left, stepAreaTop, width, panelBottom - stepAreaTop);
    // The area takes no clicks itself, but its children do, so clicks on empty parts fall through.
    stepArea->setInterceptsMouseClicks (false, true);
    addChildComponent (*stepArea);

    addAreaLabel (*stepArea, "Parameter", { 0, 1, width, areaHeadingHeight }, juce::Justification::centred);
    // Labels end at x 122, and the controls start at 131; rows are 40 apart from y 50 to 170.
    const int labelX = 7, labelWidth = 115, controlX = 131;
    const std::pair<const char*, int> rows[] = { { "Arp_Param_Step", 50 }, { "Pitch", 90 }, { "Velocity", 130 },
                                                 { "Gate", 170 } };
    for (const auto& [key, y] : rows)
        addAreaLabel (*stepArea, key, { labelX, y, labelWidth, 30 }, juce::Justification::centredRight);

    // The step count takes two digits; pitch takes three characters including a minus sign, enough
    // for "-48".
    addField (stepCountEditor, { controlX, 50, 80, 30 }, 2, "0123456789", ArpPictures::Field80);
    addField (pitchEditor, { controlX, 90, 80, 30 }, 3, "-0123456789", ArpPictures::Field80);

    // A number typed into the velocity box goes through the (hidden) velocity field.
    auto backing = makeArpBacking (ArpPagePictures::Field130, { controlX, 130, 130, 30 });
    stepArea->addAndMakeVisible (*backing);
    decorations.push_back (std::move (backing));
    // The box is editable, so a typed number can stand in place of the single item.
    velocityBox = makeArpComboBox ({ controlX, 130, 130, 30 }, fontHeight, white);
    velocityBox->setEditableText (true);
    addArpItem (*velocityBox, "VelocityAsKey", velocityAsKeyId);
    velocityBox->addListener (this);
    stepArea->addAndMakeVisible (*velocityBox);
    // The hidden velocity field sits exactly under the box and has no backing picture of its own.
    addField (velocityEditor, { controlX, 130, 130, 30 }, 3, "0123456789", nullptr);
    velocityEditor->setVisible (false);

    backing = makeArpBacking (ArpPagePictures::Field130, { controlX, 170, 130, 30 });
    stepArea->addAndMakeVisible (*backing);
    decorations.push_back (std::move (backing));
    gateBox = makeArpComboBox ({ controlX, 170, 130, 30 }, fontHeight, white);
    // The item ids are the gate choices that comboBoxChanged and showGate compare against.
    addArpItem (*gateBox, "Normal", gateNormal);
    addArpItem (*gateBox, "Tie", gateTie);
    addArpItem (*gateBox, "LGT", gateLegato);
    gateBox->addListener (this);
    stepArea->addAndMakeVisible (*gateBox);
    // The gate percent field, its "%" sign and the tie field follow the gate box in a row at x
    // 269, 331 and 355.
    addField (gateEditor, { controlX + 138, 170, 60, 30 }, 3, "0123456789", ArpPictures::Field60);
    auto percent = makeArpTextLabel ("%", { controlX + 200, 170, 20, 30 }, fontHeight, juce::Justification::centredLeft, grey);
    stepArea->addAndMakeVisible (*percent);
    decorations.push_back (std::move (percent));
    // One character from 2 to 9, so a tie count is always a single digit in that range.
    addField (tieEditor, { controlX + 224, 170, 60, 30 }, 1, "23456789", ArpPictures::Field60);

    // The pro mode button lives in the step area, so it shows and hides with it.
    proModeButton = makeAreaButton ("ProMode", ArpPictures::DialogButton, { 24, 270, 180, 40 }, *stepArea);
}

// --- Document ----------------------------------------------------------------------

void ArpLayer::closeDataDialogs()
{
    auto* application = ApplicationDelegate::current();
    auto* window = application != nullptr ? application->getMainComponentHolder() : nullptr;
    // Overlays may hang under the main window's content or under this page's parent, so both are
    // searched.
    juce::Component* hosts[] = { window != nullptr ? window->getContentComponent() : nullptr, getParentComponent() };
    for (auto* host : hosts)
    {
        if (host == nullptr)
            continue;
        // Collected first and closed afterwards, as in the destructor, so closing does not disturb
        // the loop over the children.
        std::vector<juce::Component::SafePointer<juce::Component>> open;
        for (auto* child : host->getChildren())
            if (auto* overlay = dynamic_cast<CustomDialogComponent*> (child))
                if (dynamic_cast<ArpSynthCtrls*> (overlay->getContent()) != nullptr
                    || dynamic_cast<ArpMoreCtrls*> (overlay->getContent()) != nullptr)
                    open.emplace_back (overlay);
        for (auto& overlay : open)
            if (overlay != nullptr)
                closeOverlayDialog (overlay.getComponent());
    }
}

void ArpLayer::install (std::unique_ptr<ArpData> data)
{
    // The synth panel holds the old parameters; neither panel may show them any more.
    closeDataDialogs();
    // Must come after closeDataDialogs, because the synth panel was handed a pointer into the old
    // data's parameters.
    engine.setData (std::move (data));
    // No step of the new arpeggio has played yet.
    if (matrix != nullptr)
        matrix->setPlayingStep (0);
    // A running player goes on with the new data from its start.
    if (player != nullptr)
        player->restartIfPlaying();
    showPageForType();
    // Set for every install, opened files included, so replacing whatever is shown is asked about
    // until a save clears the mark.
    arpModified = true;
}

void ArpLayer::newBasic()
{
    auto data = std::make_unique<ArpData>();
    data->parameters.type = arpUp;
    // A new basic arpeggio starts as arpUp with the velocity taken from the key.
    data->parameters.velocityMode = velocityAsKey;
    // With no path, refreshTitle shows the type name and the save dialog starts in the arpeggio
    // folder.
    filePath.clear();
    install (std::move (data));
}

void ArpLayer::newStep()
{
    auto data = std::make_unique<ArpData>();
    // Only stepCount is set, to 16; every other field keeps ArpData's default.
    data->parameters.stepCount = 16;
    filePath.clear();
    install (std::move (data));
}

bool ArpLayer::newPhraseFromMidi (const juce::String& path)
{
    const auto bytes = readFileBytes (path);
    // Checked before conversion, so a pipe or device gets the not-plain-file warning and not a
    // format error.
    if (isNotPlainFile (path, bytes))
    {
        showWarningBox (t ("Error"), fileErrorMessage (path, "Release_Mpk_Not_Plain_File_Hint"), false);
        return false;
    }
    int rate = 0;
    // Fills the conversion member and rate; lowestConvertedChannel and buildPhraseArpData read
    // them afterwards.
    const int result = convertMidiToArp (bytes.data(), bytes.size(), conversion, rate);
    if (result != midiToArpOk)
    {
        // Each failure code maps to its own message; any code not listed gets Unknown_Error.
        const char* key = result == midiToArpTooManySteps   ? "Arp_Phrase_Message_ARP_CONVERT_64Step"
                          : result == midiToArpTooManyNotes ? "Arp_Phrase_Message_ARP_CONVERT_128Notes"
                          : result == midiToArpNoData       ? "Arp_Phrase_Message_ARP_CONVERT_NODATA"
                                                            : "Unknown_Error";
        showWarningBox (languageManager->translate ("Error"), languageManager->translate (key), false);
        return false;
    }

    // install already ran showPageForType before pendingMidiPath was set, so the second call below
    // is what loads the file into the phrase panel.
    install (buildPhraseArpData (conversion, rate));
    if (player != nullptr)
    {
        player->rewindPhrase();
        // The player starts on the first channel key of the conversion.
        player->setChannel (lowestConvertedChannel());
    }
    // The phrase panel loads the file; the title and a save take its name.
    pendingMidiPath = path;
    filePath = path;
    showPageForType();
    arpModified = true;
    return true;
}

void ArpLayer::askBeforeReplacing (std::function<void()> replace)
{
    // With nothing modified, replace runs at once and nothing is asked.
    if (! arpModified)
    {
        replace();
        return;
    }
    juce::Component::SafePointer<ArpLayer> self (this);
    showConfirmBox (t ("Confirm"), t ("File_Not_Save"), t ("YES"), t ("NO"),
                    [self, replace = std::move (replace)] (int result) {
                        // replace runs only for an answer of 1, and only while the page still
                        // exists.
                        if (self != nullptr && result == 1)
                            replace();
                    });
}

std::unique_ptr<ArpData> ArpLayer::readOrTell (const juce::String& path)
{
    // A file read only in part would open as another arpeggio under its name,
    // and the next save would overwrite what was left of it.
    const auto bytes = readFileBytes (path);
    ArpFileProblem problem;
    auto data = readWholeArpFile (bytes.data(), bytes.size(), problem);
    // On failure the warning is shown here, so callers only need to check for null.
    if (data == nullptr)
        showWarningBox (t ("Error"), arpOpenFailureMessage (path, bytes, problem), false);
    return data;
}

bool ArpLayer::openArpFile (const juce::String& path)
{
    auto data = readOrTell (path);
    if (data == nullptr)
        return false;
    installOpened (std::move (data), path);
    return true;
}

// Used by both opening paths; the data has already been read and checked.
void ArpLayer::installOpened (std::unique_ptr<ArpData> data, const juce::String& path)
{
    // The phrase panel must not go on showing (and playing) the MIDI file of an
    // earlier conversion: an opened file has none.
    if (player != nullptr && player->isPhrasePlaying())
        player->stopPhrase();
    pendingMidiPath.clear();
    if (phrasePanel != nullptr)
        phrasePanel->setMidiFile ({});

    // install happens after the phrase panel is cleared, so showPageForType finds no pending MIDI
    // file.
    install (std::move (data));
    if (matrix != nullptr)
        matrix->reloadSteps();
    // filePath is set after install, so the showPageForType below refreshes the title with the new
    // name.
    filePath = path;
    showPageForType();
    arpModified = true;
}

bool ArpLayer::openFile (const juce::String& path, bool fromRelease, std::function<void()> opened)
{
    // fileToOpenExists decides whether a missing file stops the open.
    if (! fileToOpenExists (path, fromRelease))
        return false;
    // The folder is remembered even when reading then fails or the user keeps the current work.
    setArpFolder (fileForPath (path).getParentDirectory().getFullPathName());
    // Refused before anything is asked: the question is about replacing work.
    auto data = readOrTell (path);
    if (data == nullptr)
        return false;
    // std::function needs a copyable callable, so the unique_ptr is held through a shared_ptr that
    // the lambda copies.
    auto held = std::make_shared<std::unique_ptr<ArpData>> (std::move (data));
    askBeforeReplacing ([this, held, path, opened = std::move (opened)] {
        installOpened (std::move (*held), path);
        if (opened)
            opened();
    });
    // True once the file was read; the user may still decline, in which case neither the install
    // nor opened runs.
    return true;
}

void ArpLayer::openChosenFile (const juce::String& path)
{
    // No question is asked here, because showOpenDialog is reached only after askBeforeReplacing
    // agreed.
    if (! fileToOpenExists (path, false))
        return;
    setArpFolder (fileForPath (path).getParentDirectory().getFullPathName());
    openArpFile (path);
}

// The first key of conversion, or 0 when nothing has been converted.
int ArpLayer::lowestConvertedChannel() const { return conversion.empty() ? 0 : conversion.begin()->first; }

// --- Showing -----------------------------------------------------------------------

void ArpLayer::showPageForType()
{
    // matrix is null until buildUi has run, and then nothing is shown.
    if (matrix == nullptr)
        return;
    const auto* data = getData();
    // With no data, type 0 is used.
    const int type = data != nullptr ? data->parameters.type : 0;
    const bool step = type == arpStep, phrase = type == arpPhrase, basic = inRange (type, arpUp, arpRandom);

    frontPage->setVisible (false);
    // The file buttons and the more-controls button appear from the first arpeggio on.
    for (auto* button : { openButton.get(), newButton.get(), saveButton.get() })
        button->setVisible (true);
    moreCtrlsButton->setVisible (true);

    // For example, arpStep shows the matrix and the step area and hides both panels.
    matrix->setVisible (step);
    stepArea->setVisible (step);
    basicPanel->setVisible (basic);
    phrasePanel->setVisible (phrase);

    if (step)
    {
        matrix->setDataSource (&engine);
        // The first column is selected and its step is shown in the fields.
        matrix->columnSelected (1);
        showStep (1);
        stepCountEditor->setText (juce::String (data->parameters.stepCount), false);
    }
    else if (phrase)
    {
        // Set only by newPhraseFromMidi; an opened file clears it.
        if (pendingMidiPath.isNotEmpty())
        {
            // The reader is about to hold another file.
            if (player->isPhrasePlaying())
                player->stopPhrase();
            phrasePanel->setMidiFile (pendingMidiPath);
            // The player reads the phrase through the panel's reader, which now holds the new
            // file.
            player->setPhraseReader (&phrasePanel->getReader());
            pendingMidiPath.clear();
        }
        phrasePanel->refresh();
    }
    else if (basic)
        basicPanel->refresh();

    refreshTitle();
    repaint();
}

juce::String ArpLayer::titleForFile (const juce::String& path)
{
    // Cuts at the first dot: "Song.v2.arp" gives "Song".
    return fileNameOfPath (path).upToFirstOccurrenceOf (".", false, false);
}

void ArpLayer::refreshTitle()
{
    const auto* data = getData();
    const int type = data != nullptr ? data->parameters.type : 0;
    // A basic arpeggio is titled with its type name, and the text key lets a language change
    // translate it again.
    if (inRange (type, arpUp, arpRandom))
    {
        const char* key = basicTitleKeys[type - arpUp];
        titleLabel->setText (languageManager->translate (key), juce::dontSendNotification);
        titleLabel->setTextKey (key);
    }
    else
    {
        // The key is cleared so that a language change cannot replace the file name. An empty
        // filePath gives an empty title.
        titleLabel->setTextKey ({});
        titleLabel->setText (titleForFile (filePath), juce::dontSendNotification);
    }
}

void ArpLayer::paint (juce::Graphics& g)
{
    const int w = getWidth(), left = panelWidth + 1;
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (accent);
    // The accent line along the bottom of the title bar.
    g.fillRect (0, titleHeight, w, 1);
    g.setColour (dark);
    // The vertical divider at x 680, between the panels and the right-hand area.
    g.fillRect (panelWidth, titleHeight + 1, 1, panelBottom - titleHeight - 1);
    g.fillRect (0, panelBottom, w, 1);
    // The band behind the "Preview" heading, 34 high from y 41.
    g.fillRect (left, titleHeight + 1, w - left, areaHeadingHeight);
    // The step area's separator and band are painted only while that area is visible.
    if (stepArea != nullptr && stepArea->isVisible())
    {
        // The step arpeggio's own area: a separator and its heading's band.
        g.fillRect (left, stepAreaTop - 1, w - left, 1);
        g.fillRect (left, stepAreaTop + 1, w - left, areaHeadingHeight);
    }
}

void ArpLayer::refreshVoiceName()
{
    if (voiceButton == nullptr)
        return;
    // One snapshot of the voice list for the look-up.
    const auto lists = DeviceVoiceTable::getInstance()->getLists();
    // nearestPresetVoice picks the voice to show for the key; when it finds none, the button keeps
    // its old text.
    if (const auto voice = DeviceVoiceTable::nearestPresetVoice (*lists, previewVoice))
        voiceButton->setText (voiceDisplayName (voice->names));
}

void ArpLayer::stopPreview()
{
    if (player == nullptr)
        return;
    // Both the arpeggio and the phrase are stopped.
    player->stopArpeggio();
    player->stopPhrase();
}

// --- Saving and opening ------------------------------------------------------------

juce::String ArpLayer::proposedSavePath (const juce::String& path)
{
    // Cut at the file name's last dot, so a dot in a folder name never counts.
    const auto name = fileNameOfPath (path);
    const int dot = name.lastIndexOfChar ('.');
    // For "/a.b/Song.mid" the name "Song.mid" has its dot at 4, so 13 - 8 + 4 = 9 characters give
    // "/a.b/Song". A name without a dot leaves the path unchanged.
    return dot < 0 ? path : path.substring (0, path.length() - name.length() + dot);
}

void ArpLayer::showSaveDialog()
{
    FileChoiceRequest request;
    request.title = languageManager->translate ("Save_File");
    // The dialog starts from the current file's path without its extension, or from the arpeggio
    // folder when there is no file.
    request.start = fileForPath (filePath.isNotEmpty() ? proposedSavePath (filePath) : getArpFolder());
    request.patterns = "*.arp";
    request.save = true;
    saveChooser.choose (request, [this] (const juce::File& chosen) {
        // A cancelled dialog gives an empty file, and nothing is saved.
        if (chosen == juce::File() || chosen.getFullPathName().isEmpty())
            return;
        setArpFolder (chosen.getParentDirectory().getFullPathName());
        saveTo (chosen.getFullPathName());
    });
}

bool ArpLayer::saveTo (const juce::String& path)
{
    // Without data a save is reported as failed.
    const auto* data = getData();
    // Through a temporary file and a rename: a failed save leaves the old file whole.
    if (data != nullptr && writeFileVector (path, writeArpFile (*data)))
    {
        filePath = path;
        refreshTitle();
        // Only a successful write clears the modified mark.
        arpModified = false;
        return true;
    }
    showWarningBox (languageManager->translate ("Error"), languageManager->translate ("Save_Failed"), false);
    return false;
}

void ArpLayer::showOpenDialog()
{
    FileChoiceRequest request;
    request.title = languageManager->translate ("Open_File");
    request.start = fileForPath (getArpFolder());
    request.patterns = "*.arp";
    openChooser.choose (request, [this] (const juce::File& chosen) {
        // Only a non-empty choice is opened.
        if (chosen != juce::File() && chosen.getFullPathName().isNotEmpty())
            openChosenFile (chosen.getFullPathName());
    });
}

// --- Dialogs -----------------------------------------------------------------------

void ArpLayer::showCreateWindow()
{
    // Created with new because the overlay takes ownership of the window.
    auto* window = new ArpCreateWindow (this);
    window->buildContent();
    window->setEngine (&engine);
    window->setDelegate (this);
    showOverlayDialog (window, true, languageManager->translate ("NEW"), juce::Justification::centred, false);
}

void ArpLayer::showSynthControls()
{
    // The synth panel edits data->parameters in place, which is why install closes it before the
    // data changes.
    auto* data = getData();
    if (data == nullptr)
        return;
    auto* panel = new ArpSynthCtrls (this);
    panel->buildControls();
    panel->setParams (&data->parameters);
    panel->setPlayer (player.get());
    showOverlayDialog (panel, true, languageManager->translate ("Controls"), juce::Justification::centred, false);
}

void ArpLayer::showBatchWindow()
{
    auto* window = new ArpBatchConvertWindow (this);
    window->buildContent();
    showOverlayDialog (window, true, languageManager->translate ("Convert"), juce::Justification::centred, false);
}

void ArpLayer::showMoreControls()
{
    // Nothing here checks the data; the panel reads what it needs from the engine.
    auto* panel = new ArpMoreCtrls (this);
    panel->buildControls();
    panel->setPlayer (player.get());
    panel->setEngine (&engine); // fills it from the arpeggio
    showOverlayDialog (panel, true, languageManager->translate ("Controls"), juce::Justification::centred, false);
}

void ArpLayer::showProPage()
{
    proPage.reset(); // an earlier one goes
    proPage = std::make_unique<ArpStepProLayer>();
    // Sized to fill the overlay area.
    proPage->setBounds (0, 0, CustomDialogComponent::overlayWidth, CustomDialogComponent::overlayHeight);
    proPage->setDataSource (&engine);
    proPage->setPlayer (player.get());
    // Over the whole window, not only over the page.
    if (auto* parent = getParentComponent())
        parent->addAndMakeVisible (*proPage);
    else
        addAndMakeVisible (*proPage);
}

void ArpLayer::showVoicePicker()
{
    auto* window = new VoiceSelectWindow (this, 2, previewVoiceTypes);
    // Checked after the overlay is shown, so the window is set up further only if it still exists.
    juce::Component::SafePointer<VoiceSelectWindow> picker (window);
    showOverlayDialog (window, false, {}, juce::Justification::centredLeft, false);
    if (picker == nullptr)
        return;
    picker->buildContent();
    picker->setDelegate (this);
    // The voice number packs program, LSB and MSB; for example program 5, LSB 0 and MSB 3 give 5 *
    // 65536 + 3 = 327683.
    picker->selectVoiceByNumber (previewVoice.program * 65536 + previewVoice.lsb * 256 + previewVoice.msb);
}

void ArpLayer::voiceSelected (VoiceInfoPtr voice)
{
    if (voice == nullptr)
        return;
    // For each channel, the loop sends control 0 with the MSB, control 32 with the LSB, then a
    // program change.
    previewVoice = voice->key();
    // Every channel, so that whatever channel the keyboard plays takes the voice.
    auto* midi = MIDIController::getInstance();
    for (int channel = 0; channel < 16; ++channel)
    {
        midi->sendShortMessage ((uint8_t) (0xB0 | channel), 0, previewVoice.msb);
        midi->sendShortMessage ((uint8_t) (0xB0 | channel), 32, previewVoice.lsb);
        midi->sendShortMessage ((uint8_t) (0xC0 | channel), previewVoice.program, 0);
    }
    refreshVoiceName();
}

void ArpLayer::actionListenerCallback (const juce::String& message)
{
    // Only the pro page's exit message counts, and only while a pro page is open.
    if (message != arpStepProExitMessage || proPage == nullptr)
        return;
    proPage.reset();
    // The pages are refreshed, because the pro page may have edited the steps.
    showPageForType();
}

// --- Controls ----------------------------------------------------------------------

void ArpLayer::buttonClicked (juce::Button* button)
{
    // Both would replace the arpeggio: unsaved work is asked about first.
    if (button == openButton.get())
        askBeforeReplacing ([this] { showOpenDialog(); });
    else if (button == newButton.get())
        askBeforeReplacing ([this] { showCreateWindow(); });
    else if (button == saveButton.get())
        showSaveDialog();
    else if (button == synthButton.get())
        showSynthControls();
    else if (button == batchButton.get())
        showBatchWindow();
    else if (button == moreCtrlsButton.get())
        showMoreControls();
    else if (button == proModeButton.get())
        showProPage();
    else if (button == voiceButton.get())
        showVoicePicker();
    else if (button == latchSwitch.off.get())
    {
        // Clicking the off button turns latch on: every key is marked and the player holds them.
        keyboard->setAllKeysMarked (true);
        player->setKeyboardLatch (true);
        keyboardLatch = true;
        latchSwitch.show (true);
    }
    else if (button == latchSwitch.on.get())
    {
        // The keys are released only when the keyboard reports latch mode.
        if (keyboard->isLatchMode())
        {
            keyboard->setAllKeysMarked (false);
            keyboard->resetKeys();
        }
        player->setKeyboardLatch (false);
        // A running arpeggio restarts, so it no longer plays the latched keys.
        player->restartIfPlaying();
        keyboardLatch = false;
        latchSwitch.show (false);
    }
    else if (button == previewButton.get())
        player->startFromKeyboard();
    else if (button == stopButton.get())
        player->stopArpeggio();
}

ArpStep* ArpLayer::selectedEntry() const
{
    auto* data = getData();
    // Steps are numbered from 1: step 3 is steps[2]; step 0 or any step past arpEditableSteps
    // gives null.
    if (data == nullptr || ! inRange (selectedStep, 1, arpEditableSteps))
        return nullptr;
    return &data->steps[(size_t) (selectedStep - 1)];
}

void ArpLayer::columnSelected (int step) { showStep (step); }

void ArpLayer::showStep (int step)
{
    // Stored even when out of range, so later edits find no entry and do nothing.
    selectedStep = step;
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return;
    pitchEditor->setText (juce::String (entry->pitch), false);
    // A velocity taken from the key shows as an empty field.
    velocityEditor->setText (entry->velocity == arpKeyVelocity ? juce::String() : juce::String (entry->velocity), false);
    showVelocity (entry->velocity);
    showGate (*entry);
}

void ArpLayer::showVelocity (int velocity)
{
    // A key velocity selects the item; any other value replaces the box's text with the number.
    if (velocity == arpKeyVelocity)
        velocityBox->setSelectedId (velocityAsKeyId, juce::dontSendNotification);
    else
        velocityBox->setText (juce::String (velocity), juce::dontSendNotification);
}

void ArpLayer::showGate (const ArpStep& entry)
{
    const int gate = entry.gate;
    // The checks run from legato through tie to normal; for a tie, tie steps are gate -
    // arpTieGateBase, so a tie of 3 is stored as arpTieGateBase + 3.
    if (gate == arpLegatoGate)
    {
        gateBox->setSelectedId (gateLegato, juce::dontSendNotification);
        enableField (*gateEditor, false);
        enableField (*tieEditor, false);
    }
    else if (gate > arpTieGateBase)
    {
        gateBox->setSelectedId (gateTie, juce::dontSendNotification);
        tieEditor->setText (juce::String (gate - arpTieGateBase), false);
        enableField (*tieEditor, true);
        enableField (*gateEditor, false);
    }
    else if (inRange (gate, 1, 100))
    {
        gateBox->setSelectedId (gateNormal, juce::dontSendNotification);
        gateEditor->setText (juce::String (gate), false);
        enableField (*gateEditor, true);
        enableField (*tieEditor, false);
    }
    // 102 to 128 have no control of their own: the controls stay as they were.
}

void ArpLayer::storeGate (int gate)
{
    auto* entry = selectedEntry();
    if (entry == nullptr)
        return;
    // The caller has already checked the range, so the value fits a byte.
    entry->gate = (uint8_t) gate;
    matrix->reloadSteps(); // a tie holds the cells of the steps after it
    arpModified = true;
}

void ArpLayer::commitField (juce::TextEditor& editor)
{
    auto* data = getData();
    if (data == nullptr)
        return;
    // leadingInteger reads the number at the start of the text; what it gives for text without one
    // decides whether the range checks below pass.
    const int value = leadingInteger (editor.getText());

    if (&editor == stepCountEditor.get())
    {
        // The count changes only within 1 to arpEditableSteps; either way, the field then shows
        // the count that is stored.
        if (inRange (value, 1, arpEditableSteps))
        {
            engine.setStepCount (value);
            arpModified = true;
        }
        editor.setText (juce::String (data->parameters.stepCount), false);
        return;
    }

    auto* entry = selectedEntry();
    if (entry == nullptr)
        return;
    if (&editor == pitchEditor.get())
    {
        // An out-of-range value such as 60 is not stored, and the field shows the old pitch again.
        if (inRange (value, -48, 48))
        {
            entry->pitch = (int8_t) value;
            arpModified = true;
        }
        editor.setText (juce::String (entry->pitch), false);
    }
    else if (&editor == velocityEditor.get())
    {
        // Only 1 to 127 is stored; the field and the box then show the stored velocity, as empty
        // or the item when it comes from the key.
        if (inRange (value, 1, 127))
        {
            entry->velocity = (uint8_t) value;
            arpModified = true;
        }
        editor.setText (entry->velocity == arpKeyVelocity ? juce::String() : juce::String (entry->velocity), false);
        showVelocity (entry->velocity);
    }
    else if (&editor == gateEditor.get())
    {
        if (inRange (value, 1, 100))
            storeGate (value);
        // The field is rewritten only while the step's gate is a plain percentage.
        if (inRange (entry->gate, 1, 100))
            editor.setText (juce::String (entry->gate), false);
    }
    else if (&editor == tieEditor.get())
    {
        // Tie counts of 2 to 9 are stored as arpTieGateBase plus the count.
        if (inRange (value, 2, 9))
            storeGate (arpTieGateBase + value);
        if (entry->gate > arpTieGateBase)
            editor.setText (juce::String (entry->gate - arpTieGateBase), false);
    }
}

void ArpLayer::comboBoxChanged (juce::ComboBox* box)
{
    auto* entry = selectedEntry();
    if (entry == nullptr)
        return;
    if (box == velocityBox.get())
    {
        // Picking the item stores the key velocity and empties the hidden field.
        if (box->getSelectedId() == velocityAsKeyId)
        {
            entry->velocity = arpKeyVelocity;
            velocityEditor->setText ({}, false);
            arpModified = true;
        }
        else
        {
            // A typed number goes through the hidden field, so it gets the same check: "90" is
            // stored, while "200" is refused and the box shows the old velocity.
            velocityEditor->setText (box->getText(), false);
            commitField (*velocityEditor);
        }
    }
    else if (box == gateBox.get())
    {
        const int choice = box->getSelectedId();
        // Only the field that belongs to the choice stays bright and editable.
        enableField (*gateEditor, choice == gateNormal);
        enableField (*tieEditor, choice == gateTie);
        if (choice == gateNormal)
        {
            // A field left empty or out of range by an earlier step takes the default.
            int percent = leadingInteger (gateEditor->getText());
            if (! inRange (percent, 1, 100))
                percent = 100;
            gateEditor->setText (juce::String (percent), false);
            storeGate (percent);
        }
        else if (choice == gateTie)
        {
            int steps = leadingInteger (tieEditor->getText());
            if (! inRange (steps, 2, 9))
                steps = 2;
            tieEditor->setText (juce::String (steps), false);
            storeGate (arpTieGateBase + steps);
        }
        else if (choice == gateLegato)
            storeGate (arpLegatoGate);
    }
}

// --- Keys --------------------------------------------------------------------------

void ArpLayer::noteStateChanged (int note, int velocity)
{
    // Without a running preview the keyboard only lights its key.
    if (player == nullptr || ! player->isArpPlaying() || ! inRange (note, 0, 127))
        return;

    // A key the arpeggiator was given is given back on release, also when its
    // press still waits for the next tick: a quick tap must not stay held.
    bool taken = false;
    // A reference into keysGiven, so the updates below change the stored flag for that note.
    auto& given = keysGiven[(size_t) note];
    if (velocity <= 0)
    {
        // A release gives the key back if this page handed it over or the engine still holds it,
        // and then clears the flag either way.
        if (given || engine.isKeyHeld (note))
        {
            engine.pushKey (note, 0);
            taken = true;
        }
        given = false;
    }
    else if (engine.acceptsVelocity (velocity))
    {
        // A press goes to the engine only when acceptsVelocity allows its velocity.
        engine.pushKey (note, velocity);
        taken = true;
        given = true;
    }

    const auto* data = getData();
    // A key the engine did not take still sounds, and with keySound every key sounds as well.
    if (! taken || (data != nullptr && data->parameters.keySound()))
    {
        ArpEngine::Output single;
        single.fill ({ 0xFFFF, 0xFFFF });
        // Only slot 0 carries the note, with its velocity limited to 0 to 127, so a release sends
        // velocity 0.
        single[0] = { (uint16_t) note, (uint16_t) juce::jlimit (0, 127, velocity) };
        player->sendEvents (single);
    }
}

void ArpLayer::midiMessageReceived (const juce::MidiMessage& message)
{
    // Incoming notes light keys only while currentMainPage is 2.
    if (currentMainPage != 2 || keyboard == nullptr || ! message.isNoteOnOrOff())
        return;
    keyboard->setKeyState (message.getNoteNumber(), message.isNoteOn() ? message.getVelocity() : 0, true);
}

// --- Panels and player -------------------------------------------------------------

void ArpLayer::basicTypeChanged()
{
    refreshTitle();
    // A type change alters the title and counts as unsaved work.
    arpModified = true;
}

void ArpLayer::phrasePlayRequested (bool play)
{
    if (player == nullptr)
        return;
    if (play)
        player->startPhrase();
    else
        player->stopPhrase();
}

void ArpLayer::phraseChannelChanged (int channel)
{
    if (player != nullptr)
        player->setChannel (channel > 0 ? channel - 1 : lowestConvertedChannel());
}

void ArpLayer::phrasePositionChanged (float seconds)
{
    // The player reports its position, and the phrase panel shows it.
    if (phrasePanel != nullptr)
        phrasePanel->setPosition (seconds);
}

void ArpLayer::stepChanged (int step)
{
    if (matrix != nullptr)
        matrix->setPlayingStep (step);
}

void ArpLayer::phrasePlayStarted()
{
    if (phrasePanel != nullptr)
        phrasePanel->setPlaying (true);
}

void ArpLayer::phrasePlayStopped()
{
    if (phrasePanel != nullptr)
        phrasePanel->setPlaying (false);
}

void ArpLayer::arpPlayStarted()
{
    // The player gave the engine the keys held at the start.
    keysGiven.fill (false);
    if (keyboard != nullptr)
        for (const uint16_t value : keyboard->getNoteList())
            if (engine.acceptsVelocity (value >> 8))
                keysGiven[(size_t) (value & 0x7F)] = true;
    // Stop takes the place of Preview while the arpeggio plays.
    previewButton->setVisible (false);
    stopButton->setVisible (true);
}

void ArpLayer::arpPlayStopped()
{
    keysGiven.fill (false); // the engine let go of every key
    if (matrix != nullptr)
        matrix->setPlayingStep (0); // nothing plays now
    previewButton->setVisible (true);
    stopButton->setVisible (false);
}
