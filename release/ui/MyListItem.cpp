/*
 * Draws and drives one row of the content list, with the icon pair picked from a fixed extension
 * table and the name painted beside it unless the rename editor covers it. Left-button presses and
 * every drag and release are passed to the parent PakContentComponent in its own coordinates, so
 * the list handles clicks, the rubber band and dragging. A right-click selects the row and shows
 * an asynchronous menu whose choices mostly call the list. Renaming puts a text editor over the
 * name area, filters each edit, and commits on Return or focus loss through renameEntry, whose
 * result picks the warning shown.
 */
#include "release/ui/MyListItem.h"

#include "controls/ApplicationDelegate.h"
#include "controls/ControlPictures.h"
#include "controls/MessageBoxes.h"
#include "release/ui/PakContentComponent.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"

namespace
{
juce::String tr (const char* key) { return LanguageManager::getInstance()->translate (key); }

// The icon pictures of a kind by its extension; none for the other kinds.
const char* iconName (const juce::String& extension, bool selectedIcon)
{
    struct Icon
    {
        const char* extension;
        const char* normal;
        const char* selected;
    };
    // Extensions are compared case-sensitively and exactly as written, so any other kind, or a
    // case difference, gets no icon.
    static const Icon icons[] = {
        { ".vpi", "release_icon_vpi_png", "release_icon_vpi_on_png" },
        { ".voi", "release_icon_voi_png", "release_icon_voi_on_png" },
        { ".kpt", "release_icon_kpt_png", "release_icon_kpt_on_png" },
        { ".kit", "release_icon_kit_png", "release_icon_kit_on_png" },
        { ".sty", "release_icon_sty_png", "release_icon_sty_on_png" },
    };
    for (const auto& icon : icons)
        if (extension == icon.extension)
            return selectedIcon ? icon.selected : icon.normal;
    return nullptr;
}

juce::Image iconPicture (const juce::String& extension, bool selectedIcon)
{
    const char* name = iconName (extension, selectedIcon);
    // An unknown kind gets an invalid image, which paint skips and nameArea counts as zero width.
    return name != nullptr ? getEmbeddedPicture (name) : juce::Image();
}

bool ctrlHeld() { return juce::ModifierKeys::getCurrentModifiers().isCtrlDown(); }
} // namespace

MyListItem::MyListItem (int rowIndex, std::shared_ptr<RefFileInfoBase> fileEntry)
    : entry (std::move (fileEntry)), index (rowIndex)
{
    // The handle is added hidden and becomes visible only while the row is selected.
    addChildComponent (dragHandle);
    setIconByKind();
}

MyListItem::~MyListItem()
{
    // The editor's focus callback must not reach a row being deleted.
    if (renameEditor != nullptr)
        renameEditor->onFocusLost = nullptr;
    menu.reset();
    renameEditor.reset();
}

// Null when the row has no parent or the parent is some other component; every caller checks for
// this.
PakContentComponent* MyListItem::list() const { return dynamic_cast<PakContentComponent*> (getParentComponent()); }

void MyListItem::setIconByKind()
{
    const auto extension = entry != nullptr ? entry->getExtension() : juce::String();
    normalIcon = iconPicture (extension, false);
    selectedIcon = iconPicture (extension, true);
    repaint();
}

void MyListItem::parentHierarchyChanged()
{
    // Whichever way the row became selected (a click, the rubber band, a
    // paste), its handle drags for the list; a ghost's handle drags nothing.
    dragHandle.dragDelegate = ghost ? nullptr : dynamic_cast<DragDelegate*> (getParentComponent());
}

void MyListItem::toggleSelected (bool alone)
{
    dragHandle.dragDelegate = dynamic_cast<DragDelegate*> (getParentComponent());
    // The state flips before the list is told, so itemSelectionChanged sees the new value through
    // isSelected.
    selected = ! selected;
    dragHandle.setVisible (selected);
    if (auto* l = list())
        l->itemSelectionChanged (this, ctrlHeld() || ! alone);
    repaint();
}

void MyListItem::setSelectedLook (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    dragHandle.setVisible (selected);
    repaint();
}

void MyListItem::makeGhost()
{
    ghost = true;
    dragHandle.dragDelegate = nullptr;
    setSelectedLook (true);
}

juce::Rectangle<int> MyListItem::nameArea() const
{
    // Example: with a 30 px icon in a 300 px row, the name starts at 10 + 30 + 5 = 45 and is 300 -
    // 20 - 10 - 30 - 5 = 235 px wide.
    const int w = normalIcon.isValid() ? normalIcon.getWidth() : 0;
    const int x = leftMargin + w + 5;
    return { x, 0, getWidth() - rightMargin - leftMargin - w - 5, getHeight() };
}

void MyListItem::paint (juce::Graphics& g)
{
    const auto& icon = selected ? selectedIcon : normalIcon;
    if (selected)
    {
        g.setColour (juce::Colour (0xFFBC3D59));
        // The highlight stops rightMargin short of the right edge and leaves one pixel clear at
        // the top and the bottom.
        g.fillRect (0, 1, getWidth() - rightMargin, getHeight() - 2);
    }
    if (icon.isValid())
        g.drawImageAt (icon, leftMargin, (int) (getHeight() * 0.25));

    // The name is not painted while the editor exists, so the text does not show twice under the
    // editor's transparent background.
    if (entry != nullptr && renameEditor == nullptr)
    {
        g.setColour (juce::Colour (selected ? 0xFFFFFFFF : 0xFF909090));
        g.setFont (createAppFont (22.0f));
        g.drawText (entry->getName(), nameArea(), juce::Justification::centredLeft, true);
    }
}

// The handle covers the middle half of the row. For example, a 400 px row gives a handle at x 100
// that is 200 px wide.
void MyListItem::resized() { dragHandle.setBounds (getWidth() / 4, 0, getWidth() / 2, getHeight()); }

void MyListItem::mouseDown (const juce::MouseEvent& e)
{
    auto* l = list();
    // On a left press the row does nothing itself; selection and drag start are left to the list.
    if (e.mods.isLeftButtonDown())
    {
        if (l != nullptr)
            l->mouseDown (e.getEventRelativeTo (l));
        return;
    }
    if (! e.mods.isRightButtonDown())
        return;

    // Giving away focus first lets an open rename editor commit through its focus-lost callback
    // before the menu appears.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
    // An unselected row becomes the only selection (unless Ctrl is held). An already selected row
    // keeps the current multiple selection, so the menu acts on all of it.
    if (! selected)
        toggleSelected (true);
    // The menu is kept in a member so it outlives this call while it is shown. The callback holds
    // a SafePointer, so a choice made after the row is deleted is dropped.
    menu = std::make_unique<juce::PopupMenu> (buildMenu());
    menuLook.dividerCount = 6;
    ++menusShown;
    menu->showMenuAsync (menuOptionsAt (e),
                         new menuCallBack ([self = juce::Component::SafePointer<MyListItem> (this)] (int id) {
                             if (self != nullptr)
                                 self->menuItemChosen (id);
                         }));
}

juce::PopupMenu MyListItem::buildMenu()
{
    juce::PopupMenu m;
    m.setLookAndFeel (&menuLook);
    m.addItem (40, tr ("Release_Menu_Rename"));
    m.addItem (41, tr ("Release_Menu_Copy"));
    // Paste is enabled only while contentClipboard holds something.
    m.addItem (42, tr ("Release_Menu_Paste"), ! contentClipboard.empty());
    m.addItem (43, tr ("Release_Menu_Delete"));
    // The ids are not in the listed order, with Export (45) shown before Copy To New Pack (44).
    // menuItemChosen dispatches by id, not by position.
    m.addItem (45, tr ("Release_Menu_Export_File"));
    m.addItem (44, tr ("Release_Menu_Copy_To_New_Pack"));
    m.addItem (46, tr ("Release_Menu_Attribute"));
    return m;
}

void MyListItem::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* l = list())
        l->mouseDrag (e.getEventRelativeTo (l));
}

void MyListItem::mouseUp (const juce::MouseEvent& e)
{
    if (auto* l = list())
        l->mouseUp (e.getEventRelativeTo (l));
}

void MyListItem::mouseDoubleClick (const juce::MouseEvent&)
{
    if (entry == nullptr)
        return;
    auto* application = ApplicationDelegate::current();
    auto* window = application != nullptr ? application->getMainComponentHolder() : nullptr;
    // The file opens only if the main window's content component is a ContentFileOpener; otherwise
    // the double-click does nothing.
    if (auto* opener = window != nullptr ? dynamic_cast<ContentFileOpener*> (window->getContentComponent()) : nullptr)
        opener->openFileGuarded (entry->getExtension(), entry->getPath());
}

void MyListItem::menuItemChosen (int id)
{
    auto* l = list();
    // Without a parent list every choice is ignored, Rename included.
    if (l == nullptr)
        return;
    switch (id)
    {
        case 40: beginRename(); break;
        case 41: l->copySelection(); break;
        case 42: l->pasteClipboard(); break;
        case 43: l->deleteSelected(); break;
        case 44:
            if (auto* events = l->getContentEvent())
                events->copyToNewPack();
            break;
        case 45: l->exportEntry (getItem()); break;
        case 46: l->openAttributeWindow (getItem()); break;
        default: break;
    }
}

void MyListItem::beginRename()
{
    // A second call while the editor is open, or a row with no entry, does nothing.
    if (renameEditor != nullptr || entry == nullptr)
        return;
    const auto font = createAppFont (22.0f);
    renameEditor = std::make_unique<newTextEditor>();
    renameEditor->setBounds (nameArea());
    renameEditor->setFont (font);
    renameEditor->applyFontToAllText (font);
    renameEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    renameEditor->applyColourToAllText (juce::Colours::white);
    renameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    renameEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    renameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    // The top indent centres the text vertically. For example, a 40 px row with a 22 px font gives
    // (40 - 22) / 2 = 9.
    renameEditor->setIndents (0, (int) ((getHeight() - font.getHeight()) / 2));
    renameEditor->setJustification (juce::Justification::centredLeft);
    // This limit counts characters; renameEntry still passes the committed text through
    // truncateToBytes with the same limit.
    renameEditor->setInputRestrictions ((int) releaseNameLimit);
    renameEditor->setText (entry->getName(), false);
    renameEditor->onTextChange = [this] { filterRenameText(); };
    // Return commits at once (not through the focus loss, which does not
    // come when the window is not the focused one) and hands the keys back.
    renameEditor->onReturnKey = [this] {
        commitRename();
        if (auto* l = list())
            l->grabKeyboardFocus();
    };
    renameEditor->onFocusLost = [this] { commitRename(); };
    repaint();
    addAndMakeVisible (*renameEditor);
    if (isShowing())
        renameEditor->grabKeyboardFocus();
}

void MyListItem::filterRenameText()
{
    if (renameEditor == nullptr)
        return;
    const auto text = renameEditor->getText();
    const auto filtered = filterReleaseName (text);
    if (filtered == text)
        return;
    // The caret moves left by the number of characters removed. For example, "ab?c" with the caret
    // at 4, filtered to "abc", puts the caret at 4 - 1 = 3, clamped to the new length.
    const int caret = renameEditor->getCaretPosition() - (text.length() - filtered.length());
    renameEditor->setText (filtered, false);
    renameEditor->setCaretPosition (juce::jlimit (0, filtered.length(), caret));
}

void MyListItem::commitRename()
{
    if (renameEditor == nullptr)
        return;
    const auto text = renameEditor->getText();
    // Out of the row now; freed after its own focus callback has returned.
    std::shared_ptr<newTextEditor> editor (renameEditor.release());
    editor->onFocusLost = nullptr;
    editor->onTextChange = nullptr;
    editor->onReturnKey = nullptr;
    removeChildComponent (editor.get());
    // The empty lambda only holds the last copy of the editor, so the editor is destroyed on a
    // later pass of the message loop.
    juce::MessageManager::callAsync ([editor] {});

    // An empty name never reaches renameEntry. The editor is already gone, so the old name
    // reappears on repaint.
    if (text.isEmpty())
        showWarningBox (tr ("Release_Warning_Name_Error_Title"), tr ("Release_Warning_Name_Empty_Message"), true);
    else if (const int result = renameEntry (text); result == -2)
        showWarningBox (tr ("Release_Warning_Same_File_Title"), tr ("Release_Warning_Same_File_Message"), true);
    else if (result != 0)
        showWarningBox (tr ("Error"), tr ("Unknown_Error"), true);
    repaint();
}

int MyListItem::renameEntry (const juce::String& newName)
{
    if (entry == nullptr)
        return -1;
    // The comparison uses the truncated name, so an over-long name that matches the current one
    // once cut counts as unchanged and returns 0.
    const auto name = truncateToBytes (newName, releaseNameLimit);
    if (name == entry->getName())
        return 0;
    // Names are compared ignoring case, so "Piano" in the group blocks a rename to "piano".
    auto taken = [&name] (const std::vector<juce::String>& others) {
        for (const auto& other : others)
            if (other.equalsIgnoreCase (name))
                return true;
        return false;
    };
    // Voice and common entries each have their own group names and setName; an entry of any other
    // type returns -1.
    if (auto* voice = dynamic_cast<RefVoiceFileInfo*> (entry.get()))
    {
        if (taken (voice->otherNamesInGroup()))
            return -2;
        return voice->setName (name) ? 0 : -1;
    }
    if (auto* common = dynamic_cast<RefCommonFileInfo*> (entry.get()))
    {
        if (taken (common->otherNamesInGroup()))
            return -2;
        return common->setName (name) ? 0 : -1;
    }
    return -1;
}
