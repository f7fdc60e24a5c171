/*
 * Combo boxes whose item texts and tooltip follow the current language. Pages register item keys
 * or per-language number texts after adding items, and each paint compares the stored language
 * stamp with the current language, rewriting the item texts when they differ. The look-and-feel
 * hands the box its text label through attachTextLabel, which copies the stored font, colour and
 * fitting onto it. showPopup shows a ticked copy of the root menu asynchronously and applies the
 * result. CustomImageComboBox builds a face, a selection button and a menu of picture buttons, and
 * reports the chosen index to its delegate.
 */
#include "controls/CustomComboBox.h"
#include "controls/CustomLabel.h"
#include "shared/LanguageManager.h"

namespace
{
juce::String translated (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

// Only the normal picture is given, with transparent overlays and empty over and down pictures; an
// alpha threshold of 0 makes the whole button area clickable.
void setPictureOnly (juce::ImageButton& button, const juce::Image& picture)
{
    button.setImages (false, false, true, picture, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack, 0.0f);
}
} // namespace

CustomComboBox::CustomComboBox() : font (juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f)
{
    // The base made its text label while this object was not yet a
    // CustomComboBox; made again now, the look-and-feel can hand it over.
    lookAndFeelChanged();
}

void CustomComboBox::lookAndFeelChanged()
{
    // The old label goes with the look; a look that is not ours attaches none.
    textLabel = nullptr;
    // The pointer is cleared before the base call because the base has the look-and-feel build a
    // new label, and only a look that calls attachTextLabel sets the pointer again, so a stale
    // label never survives.
    juce::ComboBox::lookAndFeelChanged();
}

void CustomComboBox::addItemKey (const juce::String& key, int itemId)
{
    // A box with at most one item counts as freshly refilled, so the previous fill's keys are
    // dropped; after clear() and the first addItem, getNumItems() is 1 and the old list goes.
    if (getNumItems() <= 1)
        itemKeys.clear();
    // A second key for an id already registered is ignored, keeping the first.
    for (const auto& entry : itemKeys)
        if (entry.second == itemId)
            return;
    // Stamping the current language marks the texts as already translated, so paint rewrites them
    // only after a later language change.
    languageStamp = LanguageManager::getInstance()->getLanguage();
    itemKeys.emplace_back (key, itemId);
}

void CustomComboBox::addNumberItem (int value, const juce::StringArray& textsByLanguage)
{
    // One number item switches the whole box to per-language texts; paint then reads
    // itemLanguageTexts instead of translating keys.
    itemsAreKeys = false;
    if (getNumItems() <= 1)
    {
        itemKeys.clear();
        itemLanguageTexts.clear();
    }
    languageStamp = LanguageManager::getInstance()->getLanguage();
    // The value serves as the item id and paint looks up its texts at row id - 1, so the n-th
    // number item added must have value n for its texts to be found.
    itemKeys.emplace_back (juce::String (value), value);
    itemLanguageTexts.push_back (textsByLanguage);
}

void CustomComboBox::setTooltipKey (const juce::String& key)
{
    tooltipKey = key;
    languageStamp = LanguageManager::getInstance()->getLanguage();
}

void CustomComboBox::setFont (const juce::Font& f)
{
    // Kept for a label attached later; applied at once when a label already exists.
    font = f;
    if (textLabel != nullptr)
        textLabel->setFont (f);
}

void CustomComboBox::setTextColour (juce::Colour colour)
{
    textColour = colour;
    if (textLabel != nullptr)
        textLabel->setTextColour (colour);
}

void CustomComboBox::fitTextToWidth()
{
    fittedText = true;
    if (textLabel != nullptr)
        textLabel->enableFittedText();
}

void CustomComboBox::cutOffText()
{
    fittedText = false;
    if (textLabel != nullptr)
        textLabel->disableFittedText();
}

void CustomComboBox::attachTextLabel (CustomLabel* label)
{
    textLabel = label;
    // A null label leaves the box without one; the stored settings wait for the next attach.
    if (textLabel == nullptr)
        return;
    if (fittedText)
        textLabel->enableFittedText();
    else
        textLabel->disableFittedText();
    textLabel->setTextColour (textColour);
    textLabel->setFont (font);
    textLabel->setClickable (true);
}

void CustomComboBox::mouseDown (const juce::MouseEvent& e)
{
    // A box with no items ignores presses, so an empty popup never opens.
    if (getNumItems() > 0)
        juce::ComboBox::mouseDown (e);
}

void CustomComboBox::paint (juce::Graphics& g)
{
    auto* lm = LanguageManager::getInstance();
    // The tooltip is reset only when its translation differs from the current one.
    if (tooltipKey.isNotEmpty())
        if (const auto tip = lm->translate (tooltipKey.toStdString()); tip != getTooltip())
            setTooltip (tip);

    const int language = lm->getLanguage();
    // The stamp is set first, so the texts are rewritten once per language change and later paints
    // in the same language skip this block.
    if (! itemKeys.empty() && languageStamp != language)
    {
        languageStamp = language;
        // The selected index is read before the texts change so the shown text can be set to the
        // new text of the same item.
        const int selectedIndex = getSelectedItemIndex();
        juce::String selectedText;
        bool selectedFound = false;
        for (const auto& [key, id] : itemKeys)
        {
            juce::String text;
            if (itemsAreKeys)
            {
                text = translated (key);
            }
            else
            {
                // Number items with too few texts keep the text they have.
                const auto row = (size_t) (id - 1);
                // Row id - 1 must exist and hold an entry at the language index; id 3 under
                // language 5 needs itemLanguageTexts[2] with at least 6 entries.
                if (id < 1 || row >= itemLanguageTexts.size() || language >= itemLanguageTexts[row].size())
                    continue;
                text = itemLanguageTexts[row][language];
            }
            changeItemText (id, text);
            if (selectedIndex >= 0 && getItemId (selectedIndex) == id)
            {
                selectedText = text;
                selectedFound = true;
            }
        }
        // Key items restore the shown text only when the new one is not empty; number items
        // restore it whenever the selected item was found, even with an empty text.
        if (itemsAreKeys ? selectedText.isNotEmpty() : selectedFound)
            setText (selectedText, juce::dontSendNotification);
    }

    juce::ComboBox::paint (g);
}

void CustomComboBox::showPopup()
{
    if (textLabel != nullptr)
        textLabel->setTextColour (openTextColour);

    // Works on a copy of the root menu, so the ticks and colours set here leave the box's own
    // items unchanged.
    auto menu = *getRootMenu();
    bool anyItem = false;
    // The iterator searches sub-menus too; a menu made only of separators is shown without ticks
    // or colour changes.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        anyItem = anyItem || ! it.getItem().isSeparator;
    if (anyItem)
    {
        const int selectedId = getSelectedId();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();
            // Items with id 0 keep their tick state; every other item is ticked exactly when it is
            // the selected one.
            if (item.itemID != 0)
                item.isTicked = item.itemID == selectedId;
            if (arrowStyle)
                item.colour = juce::Colour (0x00FFFFFF);
        }
    }

    // The copy is drawn by the box's own look-and-feel.
    menu.setLookAndFeel (&getLookAndFeel());
    // Rows take the label's height when a label exists, otherwise the box's.
    const int itemHeight = textLabel != nullptr ? textLabel->getHeight() : getHeight();
    // The weak reference lets the callback do nothing if the box is deleted before the menu
    // closes.
    juce::WeakReference<CustomComboBox> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withItemThatMustBeVisible (getSelectedId())
                            .withMinimumWidth (getWidth())
                            .withMaximumNumColumns (1)
                            .withStandardItemHeight (itemHeight),
                        [self] (int result) {
                            auto* box = self.get();
                            if (box == nullptr)
                                return;
                            box->hidePopup();
                            // Whatever the result, the popup is marked hidden and the label gets
                            // its closed colour back.
                            if (box->textLabel != nullptr)
                                box->textLabel->setTextColour (box->textColour);
                            // Result 0 means the menu was dismissed without a choice, so the
                            // selection stays; a choice is announced asynchronously.
                            if (result != 0)
                                box->setSelectedId (result, juce::sendNotificationAsync);
                        });
}

// --- CustomImageComboBox ---------------------------------------------------------------

CustomImageComboBox::CustomImageComboBox (CustomImageComboBoxDelegate* d) : delegate (d) {}

void CustomImageComboBox::setItems (const juce::Image& facePicture, const juce::Array<juce::Image>& itemPictures,
                                    const juce::String& tooltipKey, juce::Colour itemHighlight)
{
    // The face and, added after it, the selection button on top both take the face picture's size.
    face = std::make_unique<CustomComboBackImageButton>();
    setPictureOnly (*face, facePicture);
    face->setBounds (0, 0, facePicture.getWidth(), facePicture.getHeight());
    // The face only draws; with its clicks disabled every press goes to the selection button above
    // it.
    face->disableClicks();
    addAndMakeVisible (*face);

    selectionButton = std::make_unique<CustomImageButton>();
    selectionButton->setBounds (0, 0, facePicture.getWidth(), facePicture.getHeight());
    // The first tooltip is set here, and the key is kept so the button translates it again after a
    // language change.
    selectionButton->setTooltip (translated (tooltipKey));
    selectionButton->setTooltipKey (tooltipKey);
    selectionButton->addListener (this);
    addAndMakeVisible (*selectionButton);

    for (int i = 0; i < itemPictures.size(); ++i)
    {
        // The OwnedArray owns each item button; the menu shows it as a custom item with id i + 1,
        // sized like the face picture.
        auto* item = itemButtons.add (new CustomImageButton());
        setPictureOnly (*item, itemPictures[i]);
        item->setHover (itemHighlight, 2.0f);
        item->setBounds (0, 0, itemPictures[i].getWidth(), itemPictures[i].getHeight());
        // Screen readers name a picture item by its number.
        menu.addCustomItem (i + 1, *item, facePicture.getWidth(), facePicture.getHeight(), true, nullptr,
                            juce::String (i + 1));
    }
}

void CustomImageComboBox::setSelectedIndex (int index, bool notify)
{
    juce::Image picture;
    // An index out of range leaves the picture empty, which clears the face.
    if (index >= 0 && index < itemButtons.size())
        picture = itemButtons[index]->getNormalImage();
    if (selectionButton != nullptr)
    {
        setPictureOnly (*selectionButton, picture);
        selectionButton->repaint();
    }
    // A negative index can still clear the face but never reaches the delegate.
    if (notify && delegate != nullptr && index >= 0)
        delegate->imageComboChanged (this, index);
}

void CustomImageComboBox::buttonClicked (juce::Button* button)
{
    if (button != selectionButton.get())
        return;
    // The face's chevron turns while the menu is open; menuClosed turns it back.
    if (face != nullptr)
        face->setOpen (true);
    // The safe pointer drops the result if the combo box is deleted while the menu is open.
    juce::Component::SafePointer<CustomImageComboBox> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (selectionButton.get()),
                        [self] (int result) {
                            if (auto* box = self.getComponent())
                                box->menuClosed (result);
                        });
}

void CustomImageComboBox::menuClosed (int result)
{
    if (face != nullptr)
        face->setOpen (false);
    // Menu ids are indices + 1, so result 3 selects index 2; result 0 (dismissed) changes nothing.
    if (result > 0)
        setSelectedIndex (result - 1, true);
}
