/*
 * Export dialog with three fixed icons, three tickable boxes choosing the MIDI, chord-setting and
 * one-touch files, a folder label over a field picture with a Browse button, and Cancel and OK.
 * setStyle must supply the document and its path before OK is pressed. On OK, exportFiles creates
 * a fresh folder, named by folderName and the clock, inside the folder shown on the label, and
 * writes each ticked file through StyleData. Browse both stores the chosen folder with
 * setStyFolder and puts it on the label, and exportFiles reads only the label. Success shows an
 * info box and closes the dialog; any failure warns and leaves the dialog open.
 */
#include "style/editor/StyleExportWindow.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "platform/FilePaths.h"
#include "shared/FileUtils.h"
#include "shared/FolderSettings.h"
#include "shared/TextUtils.h"
#include "style/model/StyleData.h"
#include "voice/model/SoundFontConversion.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 grey = 0xFF909090;
// The index follows FileKind order, so icon i sits above check box i.
constexpr const char* iconPictures[] = { "export_icon_midi_png", "export_icon_chord_png", "export_icon_ots_png" };
} // namespace

StyleExportWindow::StyleExportWindow (juce::Component* ownerComponent)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance()), clock (currentTimeStamp)
{
    setSize (800, 400);
}

StyleExportWindow::~StyleExportWindow() = default;

void StyleExportWindow::buildContent()
{
    for (size_t i = 0; i < icons.size(); ++i)
    {
        icons[i] = std::make_unique<CustomImageButton>();
        setStylePicture (*icons[i], iconPictures[i]);
        icons[i]->disableClicks();
        // The icons are 200 px apart: x 154, 354 and 554.
        icons[i]->setBounds (154 + 200 * (int) i, 70, 92, 100);
        addAndMakeVisible (*icons[i]);
    }
    const std::pair<int, const char*> boxes[] = { { 220, "MIDI" }, { 420, "Chord_Setting" }, { 620, "OTS" } };
    for (size_t i = 0; i < checkBoxes.size(); ++i)
        checkBoxes[i].reset (addCheckBox (boxes[i].first, boxes[i].second));

    folderField = std::make_unique<CustomImageButton>();
    setStylePicture (*folderField, "export_folder_field_png");
    folderField->disableClicks();
    folderField->setBounds (137, 250, 527, 40);
    addAndMakeVisible (*folderField);

    browseButton = std::make_unique<CustomImageButton>();
    setStylePicture (*browseButton, "export_browse_png", juce::Colour (0x802D9C64));
    browseButton->setBounds (594, 250, 70, 40);
    browseButton->addListener (this);
    addAndMakeVisible (*browseButton);

    folderLabel = std::make_unique<CustomLabel>();
    folderLabel->setFont (createAppFont (22.0f));
    folderLabel->setJustification (juce::Justification::centredLeft);
    folderLabel->setTextColour (juce::Colours::white);
    folderLabel->setText (getStyFolder(), juce::dontSendNotification);
    // The label spans x 144 to 584, inside the field (137 to 664) and just left of Browse at 594,
    // so the text never runs under that button.
    folderLabel->setBounds (144, 250, 440, 40);
    addAndMakeVisible (*folderLabel);

    cancelButton = addStyleDialogButton (*this, *this, "Cancel", 150, 320);
    okButton = addStyleDialogButton (*this, *this, "OK", 470, 320);
}

CustomImageButton* StyleExportWindow::addCheckBox (int centreX, const char* captionKey)
{
    auto* box = new CustomImageButton();
    const auto off = getEmbeddedPicture ("export_check_off_png"), on = getEmbeddedPicture ("export_check_on_png");
    box->setImages (false, false, true, off, 1.0f, juce::Colours::transparentBlack, off, 1.0f,
                    juce::Colours::transparentBlack, on, 1.0f, juce::Colours::transparentBlack);
    const auto font = createAppFont (22.0f);
    const auto caption = languageManager->translate (captionKey);
    box->setFont (font);
    box->setJustification (juce::Justification::centredLeft);
    box->setTextOffset (25, 0);
    box->setText (caption);
    // A click does not toggle the box by itself; buttonClicked flips the state so it can re-check
    // OK in the same step.
    box->setClickingTogglesState (false);
    // Grey while off, white while on.
    box->setTextColour (grey);
    box->setToggledTextColour (juce::Colours::white);
    // Every box starts ticked, so OK starts enabled.
    box->setToggleState (true, juce::dontSendNotification);
    // The box is shifted left by 34 px plus half the caption's width. For a centre of 220 and a 60
    // px caption, x = 220 - 34 - 30 = 156.
    box->setBounds (centreX - 34 - (int) (std::ceil (font.getStringWidthFloat (caption)) * 0.5), 188, 170, 24);
    box->addListener (this);
    addAndMakeVisible (box);
    return box;
}

void StyleExportWindow::setStyle (StyleData* s, const juce::String& path)
{
    style = s;
    stylePath = path;
}

juce::String StyleExportWindow::folderName (const juce::String& path, const std::string& stamp)
{
    auto base = getFileBaseName (path);
    // A name without "." is the base itself, never an empty one.
    if (base.isEmpty())
        base = path.substring (juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/')) + 1);
    return base + "-" + juce::String (stamp);
}

void StyleExportWindow::buttonClicked (juce::Button* button)
{
    for (auto& box : checkBoxes)
        if (button == box.get())
        {
            // The state is flipped here because clicking was set not to toggle the box.
            box->setToggleState (! box->getToggleState(), juce::dontSendNotification);
            // Nothing ticked, nothing to export.
            okButton->setEnabled (std::any_of (checkBoxes.begin(), checkBoxes.end(),
                                               [] (const auto& b) { return b->getToggleState(); }));
            return;
        }
    if (button == browseButton.get())
    {
        FileChoiceRequest request;
        request.title = languageManager->translate ("Choose_Folder");
        request.start = fileForPath (getStyFolder());
        request.patterns = "*";
        request.chooseFolder = true;
        juce::Component::SafePointer<StyleExportWindow> self (this);
        // The chooser may answer after the dialog has closed. A null SafePointer then makes the
        // callback return, as does a dismissed chooser that yields an empty File.
        folderChooser.choose (request, [self] (const juce::File& chosen) {
            if (self == nullptr || chosen == juce::File() || chosen.getFullPathName().isEmpty())
                return;
            // The setting is stored first; the label update is what the next export actually uses.
            setStyFolder (chosen.getFullPathName());
            self->folderLabel->setText (chosen.getFullPathName(), juce::dontSendNotification);
        });
    }
    else if (button == okButton.get())
    {
        if (exportFiles())
        {
            showInfoBox ({}, languageManager->translate ("Save_Success"), false);
            // The dialog closes only after a full success, so a failed export can be retried with
            // other boxes or another folder.
            closeDialog();
        }
        else
            showWarningBox (languageManager->translate ("Error"), languageManager->translate ("Save_Failed"), false);
    }
    else if (button == cancelButton.get())
        closeDialog();
}

bool StyleExportWindow::exportFiles()
{
    const auto target = folderLabel->getText();
    // Nothing is created when the style lacks its required sections or no folder is shown.
    if (style == nullptr || ! style->hasRequiredSections() || target.isEmpty())
        return false;
    // A second export within the same second takes the next free name; nothing is deleted.
    const auto folder = fileForPath (uniquePath (joinPath (target, folderName (stylePath, clock()))));
    if (! folder.createDirectory())
        return false;
    // With an empty stamp, folderName yields base plus "-", and dropping the last character leaves
    // the bare base. "Pop" becomes "Pop-" and then "Pop", so the files are named Pop.mid, Pop.scp
    // and Pop.qs.
    const auto base = folderName (stylePath, {}).dropLastCharacters (1);
    auto file = [&] (const char* extension) { return folder.getChildFile (base + extension).getFullPathName(); };
    bool written = true;
    if (checkBoxes[midiFile]->getToggleState())
        written = style->exportMidi (file (".mid")) && written;
    if (checkBoxes[chordFile]->getToggleState())
        written = style->saveCasmFile (file (".scp")) && written;
    if (checkBoxes[oneTouchFile]->getToggleState())
        written = style->saveOtsFile (file (".qs")) && written;
    return written;
}

void StyleExportWindow::closeDialog() { closeEnclosingOverlay (*this); }
