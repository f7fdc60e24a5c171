/*
 * Drives the voice picker from a VoicePickerModel: category buttons along the enclosing dialog's
 * top, group buttons down both sides, page buttons with two arrows, and two columns of voice rows.
 * Each click is passed to the model first, and then showState copies the model's category, group,
 * page and row marks into the buttons. showState rebuilds the group buttons only when the category
 * has changed. buildContent must run once the window is inside its dialog, because the category
 * buttons are placed in that parent. The expansion category, or an expansion voice, overlays an
 * ExpVoiceComponent that every later click hides.
 */
#include "voice/select/VoiceSelectWindow.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "voice/select/VoicePickerPictures.h"

namespace
{
constexpr juce::uint32 grey = 0xFF909090;
constexpr juce::uint32 pressedTint = 0x802D9C64;
// Separate radio groups, so the category, group, page and row buttons each untoggle only within
// their own kind.
constexpr int groupRadio = 23503, pageRadio = 23504, rowRadio = 23505, categoryRadio = 23506;

// Gives both the translation key and the key stored with setTextKey; any category other than the
// three listed falls to Preset.
const char* categoryKey (int category)
{
    switch (category)
    {
        case VoicePickerModel::gm2: return "GM2";
        case VoicePickerModel::mega: return "Mega";
        case VoicePickerModel::expansion: return "EXP";
        default: return "Preset";
    }
}

// Grey captions that turn white while the button is on.
void setCaptionLook (CustomImageButton& button, float fontHeight, int justification)
{
    button.setFont (createAppFont (fontHeight));
    button.setJustification (justification);
    button.setTextColour (juce::Colour (grey));
    button.setToggledTextColour (juce::Colour (0xFFFFFFFF));
}

// With no DeviceVoiceTable instance the model gets null lists.
std::shared_ptr<const VoiceTableLists> deviceVoiceLists()
{
    auto* table = DeviceVoiceTable::getInstance();
    return table != nullptr ? table->getLists() : nullptr;
}

// Changes the toggle without notifying listeners, and only when it differs, so showState's updates
// never come back as clicks.
void setOn (juce::Button* button, bool on)
{
    if (button != nullptr && button->getToggleState() != on)
        button->setToggleState (on, juce::dontSendNotification);
}
} // namespace

VoiceSelectWindow::VoiceSelectWindow (juce::Component* ownerComponent, int categoryMode, std::vector<uint32_t> codes)
    : VoiceSelectWindow (ownerComponent, categoryMode, std::move (codes), deviceVoiceLists())
{
}

VoiceSelectWindow::VoiceSelectWindow (juce::Component* ownerComponent, int categoryMode, std::vector<uint32_t> codes,
                                      std::shared_ptr<const VoiceTableLists> lists)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance()),
      model (categoryMode, std::move (codes), std::move (lists))
{
    // Only sizes the window; its children come from buildContent.
    setSize (windowWidth, windowHeight);
}

VoiceSelectWindow::~VoiceSelectWindow()
{
    // The category buttons stand in the dialog, which may outlive this window.
    categoryButtons.clear();
}

// --- Building ----------------------------------------------------------------------

void VoiceSelectWindow::buildContent()
{
    makeCategoryButtons();

    // The background is added before the group, page and row buttons, so those later children
    // stack in front of it.
    background = std::make_unique<CustomImageButton>();
    setPickerPictures (*background, VoicePickerPictures::Background);
    background->disableClicks();
    background->setBounds (1, 1, 796, 460);
    addAndMakeVisible (*background);

    addPickerDialogButtons (*this, *this, *languageManager, cancelButton, okButton);

    // The group buttons are built for the model's category before start runs; showState rebuilds
    // them if start changed that category.
    rebuildGroupButtons();

    for (int i = 0; i < VoicePickerModel::pageButtonCount; ++i)
    {
        auto& button = pageButtons[(size_t) i];
        button = std::make_unique<CustomImageButton>();
        setPickerPictures (*button, VoicePickerPictures::Page, VoicePickerPictures::PageOn);
        setCaptionLook (*button, 18.0f, juce::Justification::centred);
        button->setRadioGroupId (pageRadio, juce::dontSendNotification);
        // A 6-pixel wider gap follows the fourth button: i = 3 sits at 155 + 183 = 338, i = 4 at
        // 161 + 244 = 405.
        button->setBounds ((i < 4 ? 155 : 161) + 61 * i, 315, 57, 55);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    auto makeArrow = [this] (std::unique_ptr<CustomImageButton>& arrow, const char* picture, int x) {
        arrow = std::make_unique<CustomImageButton>();
        setPickerPictures (*arrow, picture, nullptr, juce::Colour (pressedTint));
        arrow->setBounds (x, 315, 57, 55);
        arrow->addListener (this);
        // Arrows are added hidden and showState shows them when the model asks for arrows. They
        // sit on the places of page buttons 6 and 7 (161 + 61 * 6 = 527, then 588).
        addChildComponent (*arrow);
    };
    makeArrow (leftArrow, VoicePickerPictures::ArrowLeft, 527);
    makeArrow (rightArrow, VoicePickerPictures::ArrowRight, 588);

    for (int i = 0; i < VoicePickerModel::rowsPerPage; ++i)
    {
        auto& row = rowButtons[(size_t) i];
        row = std::make_unique<CustomImageButton>();
        setPickerPictures (*row, VoicePickerPictures::Row, VoicePickerPictures::RowOn);
        setCaptionLook (*row, 18.0f, juce::Justification::centredLeft);
        row->setTextInsets (0, 40, 0, 5);
        row->setRadioGroupId (rowRadio, juce::dontSendNotification);
        // Rows 0 to 4 fill the left column at x 155 and the rest the right column at x 405, 60
        // apart from y 15: row 7 lands at x 405, y 135.
        row->setBounds (i < 5 ? 155 : 405, 15 + 60 * (i % 5), 240, 55);
        row->addListener (this);
        addAndMakeVisible (*row);
    }

    model.start();
    showState();
}

void VoiceSelectWindow::makeCategoryButtons()
{
    // Inside a dialog the buttons become its children, placed at the dialog panel's position plus
    // window-relative offsets.
    auto* dialog = dynamic_cast<CustomDialogComponent*> (getParentComponent());
    // Outside a dialog (never in the program) the buttons stand above the window.
    juce::Component* host = dialog != nullptr ? (juce::Component*) dialog : this;
    const auto origin = dialog != nullptr ? dialog->getPanel().getPosition() : juce::Point<int> (0, -40);

    int place = 0;
    for (const int category : model.categoryButtons())
    {
        auto button = std::make_unique<EXP_ListItem>();
        setPickerPictures (*button, VoicePickerPictures::Category, VoicePickerPictures::CategoryOn);
        setCaptionLook (*button, 22.0f, juce::Justification::centred);
        button->setRadioGroupId (categoryRadio, juce::dontSendNotification);
        // The expansion button shows a 55 by 32 picture at x 24 instead of a translated caption.
        if (category == VoicePickerModel::expansion)
            button->setPictureArea (getEmbeddedPicture (VoicePickerPictures::Exp),
                                    getEmbeddedPicture (VoicePickerPictures::ExpOn), 24, 0, 55, 32);
        else
        {
            button->setText (languageManager->translate (categoryKey (category)));
            button->setTextKey (categoryKey (category));
        }
        // Laid out right to left: place 0 at windowWidth - 107 past the origin, each next one 105
        // further left, 8 pixels below it.
        button->setBounds (origin.x + windowWidth - 107 - 105 * place, origin.y + 8, 102, 32);
        button->addListener (this);
        host->addAndMakeVisible (*button);
        // Pairs keep the category, so clicks, showState and getCategoryButton can map a button
        // back to it.
        categoryButtons.emplace_back (category, std::move (button));
        ++place;
    }
}

void VoiceSelectWindow::rebuildGroupButtons()
{
    groupButtons.clear();
    // groupsShownFor is set even when the category has no groups, so showState does not rebuild
    // again for that category.
    groupsShownFor = model.getCategory();
    const auto& groups = model.groups (groupsShownFor);
    const int n = (int) groups.size();
    if (n == 0)
        return;
    // The left column takes the first half, rounded up: 7 groups give rows = 4, with k 0 to 3 on
    // the left and 4 to 6 on the right.
    const int rows = (n + 1) / 2;
    // The height shrinks to fit the columns in 445 pixels: 4 rows keep 55, while 10 rows give 445
    // / 10 - 5 = 39.
    const int h = juce::jmin (445 / rows - 5, 55);
    for (int k = 0; k < n; ++k)
    {
        const bool left = k < rows;
        auto* button = groupButtons.add (new CustomImageButton());
        if (left)
            setPickerPictures (*button, VoicePickerPictures::GroupLeft, VoicePickerPictures::GroupLeftOn);
        else
            setPickerPictures (*button, VoicePickerPictures::GroupRight, VoicePickerPictures::GroupRightOn);
        setCaptionLook (*button, 18.0f, left ? juce::Justification::centredLeft : juce::Justification::centredRight);
        button->setTextInsets (0, 10, 0, 10);
        button->setText (groups[(size_t) k].displayName());
        button->setRadioGroupId (groupRadio, juce::dontSendNotification);
        // Left column at x 3, right column 144 in from the right edge, each button h + 5 below the
        // one above.
        button->setBounds (left ? 3 : getWidth() - 144, 15 + (h + 5) * (left ? k : k - rows), 141, h);
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

void VoiceSelectWindow::showState()
{
    for (auto& [category, button] : categoryButtons)
        setOn (button.get(), category == model.getCategory());

    if (groupsShownFor != model.getCategory())
        rebuildGroupButtons();
    for (int k = 0; k < groupButtons.size(); ++k)
        setOn (groupButtons[k], k == model.getGroup());

    const bool arrows = model.showsArrows();
    for (int i = 0; i < VoicePickerModel::pageButtonCount; ++i)
    {
        auto* button = pageButtons[(size_t) i].get();
        // Null checks skip any buttons buildContent has not created yet.
        if (button == nullptr)
            continue;
        button->setText (juce::String (model.pageButtonNumber (i)));
        // Only the first shownPageButtons are visible; each shows the number the model gives for
        // its place.
        button->setVisible (i < model.shownPageButtons());
        setOn (button, i == model.markedPageButton());
    }
    if (leftArrow != nullptr)
    {
        leftArrow->setVisible (arrows);
        rightArrow->setVisible (arrows);
        leftArrow->setEnabled (model.leftArrowEnabled());
        rightArrow->setEnabled (model.rightArrowEnabled());
    }

    for (int i = 0; i < VoicePickerModel::rowsPerPage; ++i)
    {
        auto* row = rowButtons[(size_t) i].get();
        if (row == nullptr)
            continue;
        const auto voice = model.voiceAtRow (i);
        row->setVisible (i < model.rowCount());
        // A row with no voice gets empty text.
        row->setText (voice != nullptr ? voiceDisplayName (voice->names) : juce::String());
        setOn (row, i == model.getMarkedRow());
    }
    repaint();
}

// --- Choosing ----------------------------------------------------------------------

void VoiceSelectWindow::selectCategory (int category)
{
    // showState runs only when the model's selectCategory returns true.
    if (model.selectCategory (category))
        showState();
}

void VoiceSelectWindow::selectGroup (int group)
{
    model.selectGroup (group);
    showState();
}

void VoiceSelectWindow::showPage (int page)
{
    model.showPage (page);
    showState();
}

void VoiceSelectWindow::selectRow (int row)
{
    model.selectRow (row);
    showState();
}

void VoiceSelectWindow::selectVoiceByNumber (int number)
{
    if (auto voice = model.findVoiceByNumber (number))
        showVoice (voice);
}

void VoiceSelectWindow::showVoice (const VoiceInfoPtr& voice)
{
    const auto place = model.showVoice (voice);
    // A place with category 0 leaves the window as it is.
    if (place.category == 0)
        return;
    showState();
    // For an expansion voice the place's group and index are passed as the pack and voice indices,
    // with the voice's display name for a check.
    if (place.category == VoicePickerModel::expansion)
        showExpansionList (place.group, place.index, VoiceListName::displayName (voice->names));
}

void VoiceSelectWindow::showExpansionList (int packIndex, int voiceIndex, const juce::String& voiceName)
{
    // Any previous list is destroyed before a new one is built over the model's current
    // expansionPacks, which the header says must outlive it.
    expansionList.reset();
    expansionList = std::make_unique<ExpVoiceComponent> (delegate, languageManager, model.expansionPacks());
    // Covers the whole window below the one-pixel top line drawn by paint.
    expansionList->setBounds (0, 1, getWidth(), getHeight() - 1);
    addChildComponent (*expansionList);
    expansionList->toFront (false);
    const auto& packs = model.expansionPacks();
    // The voice is opened only when both indices fall within the packs and the voice there still
    // has the expected display name. -1, -1 or a mismatch leaves the list in its initial state.
    if (packIndex >= 0 && voiceIndex >= 0 && packIndex < (int) packs.size()
        && voiceIndex < (int) packs[(size_t) packIndex].voices.size()
        && VoiceListName::displayName (packs[(size_t) packIndex].voices[(size_t) voiceIndex]->names) == voiceName)
        expansionList->showVoice (packIndex, voiceIndex);
    // The list is added hidden and shown only after the voice has been opened.
    expansionList->setVisible (true);
}

// --- Clicks ------------------------------------------------------------------------

void VoiceSelectWindow::closeDialog()
{
    // Only the direct parent is checked, so the dialog closes only when the window sits in it
    // directly.
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (getParentComponent()))
        closeOverlayDialog (overlay);
}

EXP_ListItem* VoiceSelectWindow::getCategoryButton (int category) const
{
    for (const auto& [c, button] : categoryButtons)
        if (c == category)
            return button.get();
    return nullptr;
}

void VoiceSelectWindow::buttonClicked (juce::Button* button)
{
    // Every click hides the expansion list first; the expansion category button then builds a
    // fresh one.
    if (expansionList != nullptr)
        expansionList->setVisible (false);

    if (button == okButton.get())
    {
        if (delegate != nullptr && model.getChosenVoice() != nullptr)
            delegate->voiceSelected (model.getChosenVoice());
        closeDialog();
        return;
    }
    if (button == cancelButton.get())
    {
        closeDialog();
        return;
    }
    for (const auto& [category, categoryButton] : categoryButtons)
        if (button == categoryButton.get())
        {
            selectCategory (category);
            if (category == VoicePickerModel::expansion)
                showExpansionList (-1, -1, {});
            return;
        }
    if (button == leftArrow.get() || button == rightArrow.get())
    {
        // The right arrow steps the strip forward (true) and the left arrow back (false).
        model.stepStrip (button == rightArrow.get());
        showState();
        return;
    }
    for (int k = 0; k < groupButtons.size(); ++k)
        if (button == groupButtons[k])
        {
            // The model is called directly, so showState runs once instead of twice; a group click
            // always goes back to page 0.
            model.selectGroup (k);
            model.showPage (0);
            showState();
            return;
        }
    for (int i = 0; i < VoicePickerModel::pageButtonCount; ++i)
        if (button == pageButtons[(size_t) i].get())
        {
            // Page buttons count from the model's first shown page: button 2 with first page 10
            // shows page 12.
            showPage (model.getFirstPage() + i);
            return;
        }
    for (int r = 0; r < VoicePickerModel::rowsPerPage; ++r)
        if (button == rowButtons[(size_t) r].get())
        {
            selectRow (r);
            return;
        }
}

void VoiceSelectWindow::paint (juce::Graphics& g)
{
    // Only a one-pixel line along the top edge; below it the background picture placed at (1, 1)
    // fills the window.
    g.setColour (juce::Colour (0xFF2D9C64));
    g.fillRect (0, 0, getWidth(), 1);
}
