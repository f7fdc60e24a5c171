/*
 * Builds the main screen: a 170-pixel sidebar of page buttons and four page components stacked on
 * the same bounds, of which setPage shows one. Pages are numbered 1 style, 2 arpeggio, 3 voice and
 * 4 release, and the buttons, painting and file opening all use that numbering. Files reach the
 * pages through openFile for the start-up command line, through openFileGuarded with its checks
 * and questions, and through actionListenerCallback for paths that another copy sends. It also
 * applies downloaded voice tables and writes the three device export formats.
 */
#include "app/MainComponent.h"

#include "HalvaneResources.h"
#include "arpeggio/ArpLayer.h"
#include "controls/ApplicationDelegate.h"
#include "controls/FileChooserSeam.h"
#include "controls/LanguageChangeWindow.h"
#include "controls/MessageBoxes.h"
#include "controls/MissingFileWarning.h"
#include "device/DeviceVoiceTable.h"
#include "device/ui/VoiceTableChangingWindow.h"
#include "platform/CodePage.h"
#include "platform/FilePaths.h"
#include "release/ui/PackFileListLayer.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "style/editor/StyleLayer.h"
#include "voice/editor/VoiceLayer.h"
#include "voice/model/VoiceManager.h"
#include "voice/select/core/InstrumentDefinitionExport.h"

namespace
{
// Shared by the four page buttons, so toggling one on turns the others off.
constexpr int pageRadioGroup = 23456;
// Overlay drawn over the language, help and device buttons while they are pressed.
constexpr juce::uint32 pressedOverlay = 0x802D9C64;
constexpr juce::uint32 captionOn = 0xFFFFFFFF;
constexpr juce::uint32 captionOff = 0xFF909090;

// Carries a voice-open result from voiceOpenedFromOutside to handleMessage, so the page is updated
// from the message queue.
struct AfterOpenVoiceFromReleaseCallbackMessage : juce::Message
{
    AfterOpenVoiceFromReleaseCallbackMessage (bool o, const juce::String& p) : ok (o), path (p) {}
    bool ok;
    juce::String path;
};

// Looks up an embedded resource by name; a missing one yields an invalid image rather than a
// failure.
juce::Image picture (const char* resourceName)
{
    int size = 0;
    if (const auto* data = HalvaneResources::getNamedResource (resourceName, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

// Pictures keep their proportions and size; full opacity; no overlay except
// the given one while pressed.
void setButtonPictures (juce::ImageButton& button, const juce::Image& normal, const juce::Image& down,
                        juce::Colour downOverlay)
{
    // Without a down picture the normal one is reused for the pressed state, so only the overlay
    // marks the press.
    button.setImages (false, false, true, normal, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, down.isValid() ? down : normal, 1.0f, downOverlay);
}

juce::String t (const char* key) { return LanguageManager::getInstance()->translate (key); }

// The export's note on names that lost characters: the count, then the first few.
juce::String namesChangedMessage (const std::vector<std::string>& names)
{
    // Example: seven names give the count 7, then the first five names on their own lines, then a
    // line of dots.
    constexpr size_t shown = 5;
    auto message = t ("Export_Names_Outside_Code_Page") + " " + juce::String ((int) names.size());
    for (size_t i = 0; i < names.size() && i < shown; ++i)
        message << "\n" << juce::String::fromUTF8 (names[i].c_str());
    if (names.size() > shown)
        message << "\n...";
    return message;
}

bool isVoiceExtension (const juce::String& lowerExtension)
{
    return lowerExtension == ContentFileExtensions::Kit || lowerExtension == ContentFileExtensions::Kpt
           || lowerExtension == ContentFileExtensions::Voi || lowerExtension == ContentFileExtensions::Vpi;
}

} // namespace

MainComponent::MainComponent()
{
    // Receives the open requests that the instance channel delivers as broadcast messages; see
    // actionListenerCallback.
    juce::MessageManager::getInstance()->registerBroadcastListener (this);

    // Becomes the default before any child is built, so every button and page picks it up.
    lookAndFeel = std::make_unique<CustomSkinColor> (ColourSet());
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    languageManager = LanguageManager::getInstance();
    deviceController = DeviceController::getInstance();
    deviceController->addDelegate (this);

    // Must come before the language and help buttons, whose positions are taken from getHeight.
    setSize (1280, 680);

    logoButton = std::make_unique<juce::ImageButton>();
    setButtonPictures (*logoButton, picture ("logo_png"), {}, juce::Colours::transparentBlack);
    logoButton->setBounds (0, 0, 170, 40);
    logoButton->addListener (this);
    addAndMakeVisible (*logoButton);

    createPageButton (styleButton, 0, "page_style_png", "page_style_down_png", "Main_Menu_Style");
    createPageButton (arpeggioButton, 1, "page_arpeggio_png", "page_arpeggio_down_png", "Main_Menu_Arpeggio");
    createPageButton (voiceButton, 2, "page_voice_png", "page_voice_down_png", "Main_Menu_Voice");
    createPageButton (releaseButton, 3, "page_release_png", "page_release_down_png", "Main_Menu_Release");

    deviceButton = std::make_unique<CustomImageButton>();
    deviceButton->setBounds (7, 576, 156, 42);
    deviceButton->setFont (createAppFont (22.0f));
    deviceButton->setJustification (juce::Justification::centred);
    deviceButton->setTextColour (captionOff);
    deviceButton->setToggledTextColour (captionOn);
    deviceButton->setTextKey ("Device");
    deviceButton->setText (t ("Device"));
    deviceButton->addListener (this);
    addAndMakeVisible (*deviceButton);

    languageButton = std::make_unique<CustomImageButton>();
    setButtonPictures (*languageButton, picture ("language_png"), {}, juce::Colour (pressedOverlay));
    languageButton->setBounds (10, getHeight() - 40, 65, 30);
    languageButton->addListener (this);
    addAndMakeVisible (*languageButton);

    helpButton = std::make_unique<CustomImageButton>();
    setButtonPictures (*helpButton, picture ("help_png"), {}, juce::Colour (pressedOverlay));
    helpButton->setBounds (95, getHeight() - 40, 65, 30);
    helpButton->addListener (this);
    addAndMakeVisible (*helpButton);

    // Needs deviceButton to exist, because it sets that button's pictures and tooltip from the
    // current link state.
    linkNeedUpdate();

    // The pages share the area to the right of the sidebar and start hidden; setPage shows one of
    // them.
    stylePage = std::make_unique<StyleLayer> (*this);
    stylePage->setBounds (170, 0, 1110, 680);
    stylePage->buildUi();
    addChildComponent (*stylePage);

    arpeggioPage = std::make_unique<ArpLayer> (*this);
    arpeggioPage->setBounds (170, 0, 1110, 680);
    arpeggioPage->buildUi();
    addChildComponent (*arpeggioPage);

    voicePage = std::make_unique<VoiceLayer> (*this);
    voicePage->setBounds (170, 0, 1110, 680);
    voicePage->createTitleBar();
    voicePage->createEditAreas();
    voicePage->createFrontPage();
    voicePage->getCommonArea().setCommonParams (&getCurrentVoice()->common);
    voicePage->getCommonArea().showCurrentTab();
    voicePage->getSampleArea().refreshAll();
    voicePage->showEditArea();
    addChildComponent (*voicePage);

    releasePage = std::make_unique<PackFileListLayer> (*this);
    releasePage->setBounds (170, 0, 1110, 680);
    releasePage->buildLayout();
    addChildComponent (*releasePage);

    setPage (1);
}

MainComponent::~MainComponent()
{
    // Menus, the broadcast listener and the device delegate are let go first, so nothing calls
    // into a half-destroyed component.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->deregisterBroadcastListener (this);
    deviceController->removeDelegate (this);

    // A language window or dialog still open deletes itself only when closed.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        // Walking backwards keeps the remaining indices valid after each delete removes a child.
        auto* child = getChildComponent (i);
        if (dynamic_cast<LanguageChangeWindow*> (child) != nullptr || dynamic_cast<CustomDialogComponent*> (child) != nullptr)
            delete child;
    }

    releasePage.reset();
    voicePage.reset();
    arpeggioPage.reset();
    stylePage.reset();
    helpButton.reset();
    languageButton.reset();
    deviceButton.reset();
    voiceButton.reset();
    releaseButton.reset();
    arpeggioButton.reset();
    styleButton.reset();
    logoButton.reset();
    // The look-and-feel must outlive every component that used it.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
}

// Index 0 to 3 maps to pages 1 to 4. Each button is 78 pixels high below the 40-pixel logo, so
// index 3 sits at y 274.
void MainComponent::createPageButton (std::unique_ptr<CustomImageButton>& button, int index, const char* normal,
                                      const char* down, const char* captionKey)
{
    button = std::make_unique<CustomImageButton>();
    setButtonPictures (*button, picture (normal), picture (down), juce::Colours::transparentBlack);
    button->setRadioGroupId (pageRadioGroup, juce::dontSendNotification);
    button->setBounds (0, 40 + 78 * index, 170, 78);
    button->addListener (this);
    button->setFont (createAppFont (22.0f));
    button->setJustification (juce::Justification::centredLeft);
    // The caption starts 60 pixels in: the 5-pixel inset plus this offset.
    button->setTextOffset (55, 0);
    button->setTextColour (captionOff);
    button->setToggledTextColour (captionOn);
    button->setTextKey (captionKey);
    button->setText (t (captionKey));
    addAndMakeVisible (*button);
}

CustomImageButton* MainComponent::getPageButton (int page) const
{
    switch (page)
    {
        case 1: return styleButton.get();
        case 2: return arpeggioButton.get();
        case 3: return voiceButton.get();
        case 4: return releaseButton.get();
        default: return nullptr;
    }
}

// Reports page changes such as "leave 3" or "enter 4" to onPageHook when one is set; otherwise it
// does nothing.
void MainComponent::hook (const juce::String& what)
{
    if (onPageHook)
        onPageHook (what);
}

void MainComponent::setPage (int page)
{
    // Choosing the page already shown does nothing, so the leave and enter steps never run twice.
    if (page == currentMainPage)
        return;

    // The old page finishes first: arpeggio stops its preview, while voice and release are told
    // they were left. The style page has no leave step.
    switch (currentMainPage)
    {
        case 2:
            hook ("leave 2");
            arpeggioPage->stopPreview();
            break;
        case 3:
            hook ("leave 3");
            voicePage->pageLeft();
            break;
        case 4:
            hook ("leave 4");
            releasePage->pageLeft();
            break;
        default:
            break;
    }

    // All pages are hidden and only the chosen one is shown; a number outside 1 to 4 leaves every
    // page hidden.
    currentMainPage = page;
    arpeggioPage->setVisible (false);
    stylePage->setVisible (false);
    voicePage->setVisible (false);
    releasePage->setVisible (false);

    juce::Component* shown = nullptr;
    switch (page)
    {
        case 1: shown = stylePage.get(); break;
        case 2: shown = arpeggioPage.get(); break;
        case 3: shown = voicePage.get(); break;
        case 4: shown = releasePage.get(); break;
        default: break;
    }
    if (shown != nullptr)
    {
        // Set without notification, so buttonClicked is not re-entered; the radio group unsets the
        // other buttons.
        getPageButton (page)->setToggleState (true, juce::dontSendNotification);
        shown->setVisible (true);
        if (page == 3)
        {
            hook ("enter 3");
            voicePage->pageEntered();
        }
        else if (page == 4)
        {
            hook ("enter 4");
            releasePage->pageEntered();
        }
    }
    repaint();
}

// Style and arpeggio report through their flags, and the voice through the current voice itself.
bool MainComponent::hasUnsavedWork() const
{
    // Every page counts, not only the one shown: quitting must not drop unsaved
    // work that sits on a page in the background.
    return styleModified || arpModified || getCurrentVoice()->isModified();
}

// Builds one line per modified page, in style, arpeggio, voice order: the translated page caption
// followed by ": song.sty". A page without a path gives the caption alone.
juce::StringArray MainComponent::unsavedDocuments() const
{
    juce::StringArray lines;
    const auto add = [&] (bool modified, const char* pageKey, const juce::String& path) {
        if (! modified)
            return;
        const auto name = fileNameOfPath (path);
        lines.add (t (pageKey) + (name.isEmpty() ? juce::String() : ": " + name));
    };
    add (styleModified, "Main_Menu_Style", stylePage->getStylePath());
    add (arpModified, "Main_Menu_Arpeggio", arpeggioPage->getFilePath());
    add (getCurrentVoice()->isModified(), "Main_Menu_Voice", voicePage->getFilePath());
    return lines;
}

// Paints the dark sidebar and top band, the black row behind the current page's button, and the
// dividers.
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xFF151515));
    g.fillRect (0, 0, 170, getHeight());
    g.fillRect (0, 0, getWidth(), 40);
    if (currentMainPage != 0)
    {
        g.setColour (juce::Colour (0xFF000000));
        // 78 * page - 38 equals 40 + 78 * (page - 1), the top of that page's button; for example,
        // page 2 gives y 118.
        g.fillRect (0, 78 * currentMainPage - 38, 170, 78);
    }
    g.setColour (juce::Colour (0xFF3E3E3E));
    g.drawLine (170.0f, 0.0f, 170.0f, 680.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        g.fillRect (0, 40 + 78 * i, 170, 1);
    // Short divider between the language button (x 10 to 75) and the help button (x 95 to 160).
    g.fillRect (85, getHeight() - 35, 1, 20);
}

// Page buttons switch pages through setPage; the other three open the device dialog, the language
// window or the help file.
void MainComponent::buttonClicked (juce::Button* button)
{
    if (button == styleButton.get())
        setPage (1);
    else if (button == arpeggioButton.get())
        setPage (2);
    else if (button == releaseButton.get())
        setPage (4);
    else if (button == voiceButton.get())
        setPage (3);
    else if (button == deviceButton.get())
        showDeviceDialog();
    else if (button == languageButton.get())
        showLanguageWindow();
    else if (button == helpButton.get())
        openHelp();
}

// Used for the start-up command line and for requests from another copy. An empty path or an
// unknown extension opens nothing, and the page is switched before the file is loaded.
void MainComponent::openFile (const juce::String& pathIn)
{
    // A command line may carry the path in quotes, which are not part of the file name.
    const auto path = pathIn.removeCharacters ("\"");
    const auto extension = extensionOfPath (path).toLowerCase();

    if (extension == ContentFileExtensions::Sty)
    {
        buttonClicked (styleButton.get());
        stylePage->openFile (path, false);
    }
    else if (isVoiceExtension (extension))
    {
        buttonClicked (voiceButton.get());
        voicePage->openFileByPath (path);
    }
    else if (extension == juce::String (ContentFileExtensions::HVTarget).toLowerCase())
    {
        buttonClicked (releaseButton.get());
        // openTarget is reached through the TargetCreateOpenDelegate base of the release page.
        static_cast<TargetCreateOpenDelegate*> (releasePage.get())->openTarget (path);
    }
    else if (extension == ContentFileExtensions::Arp)
    {
        buttonClicked (arpeggioButton.get());
        arpeggioPage->openFile (path, false);
    }
}

// Opens a file only after its checks and questions, and ignores other extensions. A voice is
// loaded by a waiting window, whose result arrives through voiceOpenedFromOutside.
void MainComponent::openFileGuarded (const juce::String& extension, const juce::String& path)
{
    if (isVoiceExtension (extension))
    {
        if (! fileToOpenExists (path, true))
            return;
        // The voice's folder becomes the sound folder before the question is asked, so it is kept
        // even if the user declines.
        setSoundFolder (fileForPath (path).getParentDirectory().getFullPathName());
        if (getCurrentVoice()->isModified()
            && ! showConfirmBoxModal (t ("Confirm"), t ("Voice_Modified_On_Open_Hint"), t ("YES"), t ("NO")))
            return;

        // The window runs the load on its own thread and reports back to this component as its
        // delegate.
        auto* window = new VoiceWaitingWindow (openVoiceFromOutside);
        window->setFilePath (path);
        window->addDelegate (this);
        window->launchThread();
    }
    else if (extension == ContentFileExtensions::Sty)
    {
        // The page is switched only when the style page reports that the file opened.
        if (stylePage->openFile (path, true))
            setPage (1);
    }
    else if (extension.equalsIgnoreCase (ContentFileExtensions::Arp))
    {
        // The page asks about its unsaved work itself; it is shown once the file is.
        juce::Component::SafePointer<MainComponent> self (this);
        // The SafePointer makes the callback do nothing if this component was deleted before the
        // file finished opening.
        arpeggioPage->openFile (path, true, [self] {
            if (self != nullptr)
                self->setPage (2);
        });
    }
}

void MainComponent::voiceOpenedFromOutside (bool ok, juce::String path)
{
    // Queued rather than handled at once, so the page update runs later in handleMessage on the
    // message thread.
    postMessage (new AfterOpenVoiceFromReleaseCallbackMessage (ok, path));
}

void MainComponent::handleMessage (const juce::Message& message)
{
    if (auto* m = dynamic_cast<const AfterOpenVoiceFromReleaseCallbackMessage*> (&message))
    {
        voicePage->showOpenedVoice (m->ok, m->path);
        // A failed open still reaches showOpenedVoice but leaves the current page unchanged.
        if (m->ok)
            setPage (3);
    }
}

// Handles the messages that claimInstance in another copy sends: the application name, a slash,
// then the path in quotes.
void MainComponent::actionListenerCallback (const juce::String& message)
{
    // Only the editor's own open requests count; the channel that carries them
    // accepts only the same user.
    if (! message.startsWith ("Halvane/") || message.length() < 2)
        return;

    // Example: for "Halvane/\"/home/u/a.sty\"" the pair is found at 7, so the path starts at 9 and
    // loses its last character, the closing quote, which leaves /home/u/a.sty.
    const auto pair = message.indexOf ("/\"");
    const auto start = pair >= 0 ? pair + 2 : 1;
    const auto path = message.substring (start, message.length() - 1);

    // Absolute: a Linux path, or a Windows path with a backslash or drive letter.
    const bool absolute = path.startsWithChar ('/') || path.startsWithChar ('\\')
                          || (path.length() > 1 && path[1] == ':');
    // The sender resolves any given file against its own working directory, so a relative text
    // here is not a file request and is dropped.
    if (! absolute)
        return;

    juce::Logger::writeToLog ("Halvane: open request from another copy: " + path);

    // A path that does not exist is not opened, but the window is still brought forward.
    if (juce::File (path).exists())
        openFile (path);

    if (auto* delegate = ApplicationDelegate::current())
        if (auto* window = delegate->getMainComponentHolder())
        {
            // Restored and raised so the user sees the copy that took over the request.
            if (window->isMinimised())
                window->setMinimised (false);
            window->toFront (true);
        }
}

// Shows the linked or unlinked picture on the device button. The tooltip is the device name, and
// it is empty when unlinked or when there is no device info.
void MainComponent::linkNeedUpdate()
{
    if (! deviceController->isLinked())
    {
        setButtonPictures (*deviceButton, picture ("device_unlinked_png"), {}, juce::Colour (pressedOverlay));
        deviceButton->setTooltip ({});
        return;
    }
    const auto info = deviceController->getDeviceInfo();
    setButtonPictures (*deviceButton, picture ("device_linked_png"), {}, juce::Colour (pressedOverlay));
    deviceButton->setTooltip (info != nullptr ? info->deviceName : juce::String());
}

// The tables are moved into the waiting window; its work applies them, and componentToEnable is
// passed on to the window.
void MainComponent::voiceTablesDownloaded (std::vector<std::vector<juce::uint8>> tables,
                                           juce::Component* componentToEnable)
{
    auto* window = new VoiceTableChangingWindow();
    for (auto& table : tables)
        window->appendTable (std::move (table));
    // Made here, on the message thread: the work only carries it back there.
    juce::Component::SafePointer<MainComponent> self (this);
    window->setWork ([this, window, self] { applyDownloadedVoiceTables (*window, self); });
    window->setComponentToEnable (componentToEnable);
    window->launchThread();
}

void MainComponent::applyDownloadedVoiceTables (const VoiceTableChangingWindow& window,
                                                juce::Component::SafePointer<MainComponent> self)
{
    // The tables are copied out of the window. resize pads missing ones with empty vectors and
    // drops any beyond five, so load always gets five.
    auto tables = window.getTables();
    tables.resize (5);
    // On success the pages refresh through callAsync, and only if this component still exists. A
    // failed load keeps the old tables and only renews the device name.
    if (DeviceVoiceTable::getInstance()->load (tables[0], tables[1], tables[2], tables[3], tables[4]))
    {
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                self->refreshAfterVoiceTables();
        });
    }
    else
    {
        updateDeviceNameFromLink();
    }
}

void MainComponent::updateDeviceNameFromLink()
{
    if (const auto info = deviceController->getDeviceInfo())
        DeviceVoiceTable::getInstance()->setDeviceName (info->deviceName);
}

void MainComponent::refreshAfterVoiceTables()
{
    updateDeviceNameFromLink();
    stylePage->refreshVoiceNames();
    arpeggioPage->refreshVoiceName();
}

// Makes a file name from the device name: control characters, DEL and characters not allowed in
// file names become "_", ".." becomes "_", and outer spaces and leading dots are removed. Example:
// "A/B..C" gives "A_B_C", and " .x" gives "x". A name left empty becomes "Halvane".
juce::String MainComponent::safeExportName (const juce::String& deviceName)
{
    juce::String name;
    for (auto c : deviceName)
    {
        if (c < 0x20 || c == 0x7F || juce::String ("/\\:*?\"<>|").containsChar (c))
            name << '_';
        else
            name << juce::String::charToString (c);
    }
    name = name.replace ("..", "_").trim();
    while (name.startsWithChar ('.'))
        name = name.substring (1);
    return name.isEmpty() ? juce::String ("Halvane") : name;
}

std::string MainComponent::buildMidiDeviceXml()
{
    const auto* table = DeviceVoiceTable::getInstance();
    // The leading :: calls the free builder of the same name, not this method.
    return ::buildMidiDeviceXml (midiDeviceXmlWriter, *table->getLists(), table->getDeviceName());
}

void MainComponent::exportInstrumentDefinition() { runExport (1); }
void MainComponent::exportPatchNameScript() { runExport (2); }
void MainComponent::exportMidiDeviceXml() { runExport (3); }

// Builds the files in memory, asks where to put them, asks before replacing, writes them and
// reports. Any exception, such as an empty build, a folder that cannot be made or a failed write,
// ends in the error box; a cancelled dialog returns silently.
void MainComponent::runExport (int slot)
{
    try
    {
        const auto name = safeExportName (DeviceVoiceTable::getInstance()->getDeviceName());
        std::vector<std::pair<juce::String, std::string>> files;
        // The instrument definitions and scripts are read by Windows programs in
        // their code page: Chinese for the Chinese file, Western for the English one.
        const auto english = windowsCodePageForLanguage (1), chinese = windowsCodePageForLanguage (2);
        // Slot 1 writes instrument definitions and slot 2 patch name scripts, each as an English
        // and a Chinese file. Slot 3 writes one unconverted XML file.
        if (slot == 1)
            files = { { name + "_En.ins", utf8ToCodePage (buildInstrumentDefinition (0), english) },
                      { name + "_Cn.ins", utf8ToCodePage (buildInstrumentDefinition (1), chinese) } };
        else if (slot == 2)
            files = { { name + "_En.txt", utf8ToCodePage (buildPatchNameScript (0), english) },
                      { name + "_Cn.txt", utf8ToCodePage (buildPatchNameScript (1), chinese) } };
        else
            files = { { name + ".xml", buildMidiDeviceXml() } };

        // A builder that made nothing has nothing to export: no empty file, and a failure, not a success.
        if (std::any_of (files.begin(), files.end(), [] (const auto& f) { return f.second.empty(); }))
            throw std::runtime_error ("empty export");

        juce::File folder;
        std::vector<juce::File> targets;
        const juce::File start (getInstFolder());
        // The XML is placed through a save dialog for one file; the other slots choose a folder
        // and put both files in it. files[i] and targets[i] stay paired by index.
        if (slot == 3)
        {
            const auto chosen = chooseExportFile (false, start.getChildFile (files[0].first));
            if (chosen == juce::File())
                return;
            targets.push_back (chosen);
            folder = chosen.getParentDirectory();
        }
        else
        {
            folder = chooseExportFile (true, start);
            if (folder == juce::File())
                return;
            for (const auto& f : files)
                targets.push_back (folder.getChildFile (f.first));
        }

        if (! folder.isDirectory() && ! folder.createDirectory())
            throw std::runtime_error ("folder");
        // Remembered before the overwrite question, so a declined export still keeps the folder
        // for next time.
        setInstFolder (folder.getFullPathName());

        // A single question covers all targets, and declining it writes nothing.
        const bool anyExists = std::any_of (targets.begin(), targets.end(), [] (auto& f) { return f.exists(); });
        if (anyExists && ! showConfirmBoxModal ({}, t ("Export_Ins_File_Exist_Message"), t ("OK"), t ("Cancel")))
            return;

        for (size_t i = 0; i < targets.size(); ++i)
            if (! writeFileBytes (targets[i].getFullPathName(), files[i].second.data(), files[i].second.size()))
                throw std::runtime_error ("write");

        // The code pages keep what the workstations read; the user learns which names lost characters.
        const auto* table = DeviceVoiceTable::getInstance();
        // Slot 3 checks no names. For the other slots, any name that the code pages could not hold
        // turns the success note into a warning.
        const auto changed = slot == 3 ? std::vector<std::string>()
                                       : exportNamesOutsideCodePages (*table->getLists(), table->getDeviceName(), slot == 2);
        if (changed.empty())
            showInfoBox ({}, t ("Release_Export_Success_Message"), false);
        else
            showWarningBox (t ("Warning"), namesChangedMessage (changed), false);
    }
    catch (...)
    {
        showWarningBox (t ("Error"), t ("Release_Export_Fail_Message"), false);
    }
}

// Returns the chosen folder or file, or a default File when cancelled. When chooseExportTarget is
// set, it replaces the dialog, and file results get the extension for "*.xml".
juce::File MainComponent::chooseExportFile (bool folder, const juce::File& proposed)
{
    const juce::String patterns = folder ? juce::String() : juce::String ("*.xml");
    juce::File chosen;
    if (chooseExportTarget)
        chosen = chooseExportTarget (folder, proposed);
    else if (juce::FileChooser chooser (t ("Choose_Folder"), proposed, patterns);
             folder ? chooser.browseForDirectory() : chooser.browseForFileToSave (true))
        chosen = chooser.getResult();
    // The file gets its extension as every save does; the question before an
    // existing file is replaced follows in runExport.
    return folder || chosen == juce::File() ? chosen : withSaveExtension (chosen, patterns);
}

// The arpeggio page always refreshes its voice name; of the other pages, only the visible one is
// refreshed.
void MainComponent::languageChanged()
{
    arpeggioPage->repaint();
    arpeggioPage->refreshVoiceName();
    if (stylePage->isVisible())
    {
        stylePage->refreshStepPages();
    }
    else if (voicePage->isVisible())
    {
        voicePage->repaint();
    }
    else if (releasePage->isVisible())
    {
        releasePage->refreshLanguage();
    }
}

// The window is built and filled before it is shown. It is also registered as a MIDI controller
// delegate and sends bank selections back here.
void MainComponent::showDeviceDialog()
{
    auto* window = new DeviceSelectWindow (this);
    window->buildControls();
    window->fillMidiInputs();
    window->fillMidiOutputs();
    window->updateDeviceLamps();
    window->updateJobStatus();
    window->fillAudioOutputs();
    window->setAudioStatus (0);
    MIDIController::getInstance()->addDelegate (window);
    window->setBankSelectDelegate (this);
    showOverlayDialog (window, true, t ("Select_MIDI_Device"), juce::Justification::centred, false);
}

void MainComponent::showLanguageWindow()
{
    // Covers the whole component; if it is still open when the component is destroyed, the
    // destructor deletes it.
    auto* window = new LanguageChangeWindow (languageManager, "2.2.29");
    window->setDelegate (this);
    window->setVisible (true);
    addAndMakeVisible (window);
    window->setBounds (getLocalBounds());
}

void MainComponent::openHelp()
{
    // Language 2 picks the Chinese help and any other the English; the PDF sits next to the
    // executable, and a missing file or a failed launch shows the error box.
    const auto name = languageManager->getLanguage() == 2 ? "help_CN" : "help_EN";
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory()
                          .getChildFile (juce::String (name) + ".pdf");
    if (! file.existsAsFile() || ! file.startAsProcess())
        showWarningBox (t ("Error"), t ("Open_Help_Error"), false);
}
