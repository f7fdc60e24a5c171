/*
 * The content list of one pack: showPack builds a row for each file of the pack's voice and kit
 * groups and of its common groups, filtered by the show type, and every rebuild starts from
 * nothing, so rows, selection and child components never outlive a call. Rows are selected by
 * clicks, a lasso or ctrl-lasso, and by keys. Paste, import, delete and export run as release
 * waiting-window jobs with this list as delegate. Their after-results rebuild the rows, report
 * problems and tell the content event. Dragging reorders the rows and commits the new order to the
 * pack, rebuilding from the pack if that fails.
 */
#include "release/ui/PakContentComponent.h"

#include "controls/MessageBoxes.h"
#include "release/ui/ReleaseWaitingWindow.h"
#include "shared/AppFolders.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"

#include <algorithm>

// One clipboard shared by every content list; a copy replaces it whole, and the paste menu item is
// enabled only while it holds entries.
std::vector<ContentFileItem> contentClipboard;

namespace
{
juce::String tr (const char* key) { return LanguageManager::getInstance()->translate (key); }

// The scroll place of the viewport, put back after the rows were rebuilt.
struct ScrollKeeper
{
    // Takes the vertical place at construction and puts it back on destruction, keeping whatever
    // horizontal place the viewport has then; a null viewport does nothing either way.
    explicit ScrollKeeper (juce::Viewport* v) : viewport (v), y (v != nullptr ? v->getViewPositionY() : 0) {}
    ~ScrollKeeper()
    {
        if (viewport != nullptr)
            viewport->setViewPosition (viewport->getViewPositionX(), y);
    }
    juce::Viewport* viewport;
    int y;
};
} // namespace

PakContentComponent::PakContentComponent (ContentEvent* events, juce::Viewport* view)
    : ReleaseGridList (view, contentListGrid), contentEvent (events)
{
    // The drop marker is two pixels wide and one cell high.
    dropMarker.setBounds (0, 0, 2, cellHeight);
    lassoRect.setAlwaysOnTop (true);
    // Needed so that keyPressed receives copy, paste, delete and rename keys.
    setWantsKeyboardFocus (true);
}

PakContentComponent::~PakContentComponent()
{
    // The auto-scroll worker stops before any row goes, and selectedRows holds raw pointers into
    // rows, so it is emptied before them.
    stopAutoScrollWorker();
    selectedRows.clear();
    ghostCells.clear();
    rows.clear();
}

void PakContentComponent::resized()
{
    // A negative minHeight means not yet measured; the first resize fixes it at 20 below the
    // height (400 gives 380), and later resizes leave it alone.
    if (minHeight < 0)
        minHeight = getHeight() - 20;
}

void PakContentComponent::addShowTypeListener (ShowTypeChangeDelegate* listener)
{
    // Null and repeated listeners are ignored, so each listener is told at most once per change.
    if (listener != nullptr && std::find (showTypeListeners.begin(), showTypeListeners.end(), listener) == showTypeListeners.end())
        showTypeListeners.push_back (listener);
}

void PakContentComponent::removeShowTypeListener (ShowTypeChangeDelegate* listener)
{
    if (auto found = std::find (showTypeListeners.begin(), showTypeListeners.end(), listener); found != showTypeListeners.end())
        showTypeListeners.erase (found);
}

void PakContentComponent::showPack (std::shared_ptr<RefPackInfo> packToShow)
{
    // removeAllChildren also takes away the drop marker and the lasso, so both are added back at
    // once.
    removeAllChildren();
    dropMarker.setBounds (0, 0, 2, cellHeight);
    addChildComponent (dropMarker);
    addAndMakeVisible (lassoRect);
    // The selection is emptied before rows, since its pointers would dangle once the rows are
    // freed.
    selectedRows.clear();
    ghostCells.clear();
    grabbedCell = nullptr;
    rows.clear();

    pack = std::move (packToShow);
    // With no pack the list stays empty and keeps its old bounds.
    if (pack == nullptr)
        return;

    // Each row's index is its place in its own group, not in the list: the second kit gets index 1
    // even after ten voices.
    auto addRows = [this] (const auto& files) {
        for (size_t i = 0; i < files.size(); ++i)
            rows.push_back (std::make_unique<MyListItem> ((int) i, files[i]));
    };
    if (showType == showAll || showType == showVoices)
    {
        addRows (pack->getVoices()->getFiles());
        addRows (pack->getKits()->getFiles());
    }
    // Styles, arpeggios, then pad data.
    const std::pair<int, int> commonKinds[] = { { 0, showStyles }, { 1, showArpeggios }, { 2, showPadData } };
    for (const auto& [kind, filter] : commonKinds)
        if (showType == showAll || showType == filter)
            if (auto group = pack->getCommonGroup (kind))
                addRows (group->getFiles());

    // The height comes from the row count with minHeight as its floor, so a short pack still fills
    // the viewport.
    setBounds (0, 0, contentListWidth(), contentListHeight ((int) rows.size(), minHeight));
    for (size_t n = 0; n < rows.size(); ++n)
        addAndMakeVisible (*rows[n]);
    placeCells();
}

void PakContentComponent::setShowType (int type)
{
    // The same type again rebuilds nothing and tells no listener.
    if (type == showType)
        return;
    showType = type;
    showPack (pack);
    // Iterates over a copy so that a listener may remove itself while being told.
    for (auto* listener : std::vector<ShowTypeChangeDelegate*> (showTypeListeners))
        listener->showTypeChanged();
}

std::vector<ContentFileItem> PakContentComponent::getSelectedEntries() const
{
    std::vector<ContentFileItem> items;
    // Entries come in the order the rows were selected, not in list order.
    for (auto* row : selectedRows)
        items.push_back (row->getItem());
    return items;
}

std::vector<std::shared_ptr<RefFileInfoBase>> PakContentComponent::getSelectedFiles() const
{
    std::vector<std::shared_ptr<RefFileInfoBase>> files;
    for (auto* row : selectedRows)
        files.push_back (row->getEntry());
    return files;
}

// --- Selection -------------------------------------------------------------------------

void PakContentComponent::focusList()
{
    // Focus is only taken while the list is on screen.
    if (isShowing())
        grabKeyboardFocus();
}

void PakContentComponent::itemSelectionChanged (MyListItem* row, bool keepOthers)
{
    if (row->isSelected())
    {
        if (! keepOthers)
            clearSelection();
        if (std::find (selectedRows.begin(), selectedRows.end(), row) == selectedRows.end())
            selectedRows.push_back (row);
    }
    else if (auto found = std::find (selectedRows.begin(), selectedRows.end(), row); found != selectedRows.end())
        selectedRows.erase (found);
    focusList();
}

void PakContentComponent::clearSelection()
{
    for (auto* row : selectedRows)
        row->setSelectedLook (false);
    selectedRows.clear();
}

void PakContentComponent::selectEntries (const std::vector<std::shared_ptr<RefFileInfoBase>>& entries)
{
    // Each entry toggles the first row holding it and reports it with the others kept, so on a
    // freshly rebuilt list every listed entry ends up selected.
    for (const auto& entry : entries)
        for (auto& row : rows)
            if (row->getEntry() == entry)
            {
                row->setSelectedLook (! row->isSelected());
                itemSelectionChanged (row.get(), true);
                break;
            }
}

// --- Mouse and keys ------------------------------------------------------------------------

juce::PopupMenu PakContentComponent::buildPasteMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    // Item 42 is greyed out while the clipboard is empty; the menu callback acts on that id only.
    menu.addItem (42, tr ("Release_Menu_Paste"), ! contentClipboard.empty());
    return menu;
}

void PakContentComponent::mouseDown (const juce::MouseEvent& e)
{
    // Clicks are ignored while this list or its parent is disabled.
    if (! isEnabled() || (getParentComponent() != nullptr && ! getParentComponent()->isEnabled()))
        return;
    if (e.mods.isRightButtonDown())
    {
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            focused->giveAwayKeyboardFocus();
        menuLook.dividerCount = 0;
        // The menu answers later, so the callback holds a safe pointer and does nothing if the
        // list is gone.
        buildPasteMenu().showMenuAsync (menuOptionsAt (e),
                                        new menuCallBack ([self = juce::Component::SafePointer<PakContentComponent> (this)] (int id) {
                                            if (id == 42 && self != nullptr)
                                                self->pasteClipboard();
                                        }));
    }
    else if (e.mods.isLeftButtonDown())
        beginLasso (e.position);
    focusList();
}

void PakContentComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (lassoActive && e.mods.isLeftButtonDown())
        stretchLasso (e.position);
}

void PakContentComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! lassoActive)
        return;
    // Without ctrl the selection becomes exactly the rows the lasso hit.
    lassoEnd = e.position;
    const auto hits = endLasso();
    const bool ctrl = e.mods.isCtrlDown();
    const auto pointer = e.position.toInt();
    selectedRows.clear();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        if (! ctrl)
            row.setSelectedLook (hits[i]);
        else if (hits[i])
        {
            // Under the pointer means on the row itself, not on one of its children.
            const auto local = row.getLocalPoint (this, pointer);
            bool underPointer = row.getLocalBounds().contains (local);
            for (auto* child : row.getChildren())
                underPointer = underPointer && ! (child->isVisible() && child->getBounds().contains (local));
            // With ctrl only hit rows change: each becomes selected, except one already selected
            // and released on directly, which is deselected; rows not hit keep their state.
            row.setSelectedLook (! (row.isSelected() && underPointer));
        }
        // The selection is rebuilt from every row, so it ends in list order.
        if (row.isSelected())
            selectedRows.push_back (&row);
    }
}

bool PakContentComponent::keyPressed (const juce::KeyPress& key)
{
    const auto description = key.getTextDescription();
    const auto mods = key.getModifiers();
    // Copy and paste are matched on the key's text description; delete wants no shift, ctrl or
    // alt, and F2 renames only when exactly one row is selected.
    if (description == "ctrl + C")
        copySelection();
    else if (description == "ctrl + V")
        pasteClipboard();
    else if (key.getKeyCode() == juce::KeyPress::deleteKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        deleteSelected();
    else if (key.getKeyCode() == juce::KeyPress::F2Key && ! mods.isAnyModifierKeyDown() && selectedRows.size() == 1)
        selectedRows.front()->beginRename();
    // Always false, so the key also goes on to the parents.
    return false;
}

// --- Copy, paste, delete, export, import ---------------------------------------------------

void PakContentComponent::copySelection() { contentClipboard = getSelectedEntries(); }

void PakContentComponent::pasteEntries (const std::vector<ContentFileItem>& items)
{
    // Nothing is pasted without a pack or with nothing to paste.
    if (pack == nullptr || items.empty())
        return;
    auto* window = new ReleaseWaitingWindow (pasteContentFiles);
    window->setPasteContentsJob (std::vector<ContentFileItem> (items), pack);
    window->addDelegate (this);
    window->launchThread(); // the counts follow when the job has ended: its worker adds to the pack
}

void PakContentComponent::deleteSelected()
{
    if (selectedRows.empty())
        return;
    // The entries deleted are those selected when OK is answered (answer 1), read through the safe
    // pointer; a list gone by then deletes nothing.
    showConfirmBox (tr ("Release_Delete_Files_Confirm_Title"), tr ("Release_Delete_Files_Confirm_Message"), tr ("OK"),
                    tr ("Cancel"), [self = juce::Component::SafePointer<PakContentComponent> (this)] (int answer) {
                        if (answer != 1 || self == nullptr)
                            return;
                        auto* window = new ReleaseWaitingWindow (deleteContentFiles);
                        window->setDeleteContentsJob (self->getSelectedEntries(), self->pack);
                        window->addDelegate (self.getComponent());
                        window->launchThread();
                    });
}

void PakContentComponent::exportEntry (const ContentFileItem& item)
{
    if (item.entry == nullptr)
        return;
    FileChoiceRequest request;
    request.title = tr ("Release_Export_Title");
    request.start = juce::File (item.entry->getPath());
    // The pattern is built from the extension, so ".sty" gives "*.sty".
    request.patterns = "*" + item.extension;
    request.save = true;
    exportChooser.choose (request, [this, item] (const juce::File& chosen) {
        // An empty file means the chooser was cancelled.
        if (chosen == juce::File())
            return;
        // The chosen folder is remembered as the release content folder before the export job
        // starts.
        setReleaseContentFolder (chosen.getParentDirectory().getFullPathName());
        auto* window = new ReleaseWaitingWindow (exportContentFile);
        window->setExportContentsJob (item, chosen.getFullPathName());
        window->addDelegate (this);
        window->launchThread();
    });
}

void PakContentComponent::importFiles (const std::vector<juce::String>& paths)
{
    if (pack == nullptr)
        return;
    auto* window = new ReleaseWaitingWindow (importContentFiles);
    window->setImportContentsJob (paths, pack);
    window->addDelegate (this);
    window->launchThread();
}

// --- The attribute window --------------------------------------------------------------------

void PakContentComponent::openAttributeWindow (const ContentFileItem& item)
{
    if (item.entry == nullptr)
        return;
    juce::String kind;
    // Voices and kits are captioned as voice, style files as style; any other kind leaves the
    // caption empty, and the title shows empty brackets.
    if (isVoiceExtension (item.extension) || isKitExtension (item.extension))
        kind = tr ("Release_Menu_Voice");
    else if (item.extension == ContentFileExtensions::Sty)
        kind = tr ("Release_Menu_Style");
    auto* window = new ReleaseContentAttributeWindow (this, item);
    window->setDelegate (this);
    showOverlayDialog (window, true, tr ("Release_Menu_Attribute") + " ( " + kind + " ) ", juce::Justification::centred,
                       false);
}

bool PakContentComponent::contentFileChanged (ContentFileItem item, juce::String newPath)
{
    if (item.entry == nullptr || pack == nullptr)
        return false;
    // A path differing only in letter case counts as unchanged and succeeds without saving.
    if (newPath.equalsIgnoreCase (item.entry->getPath()))
        return true;

    std::shared_ptr<RefFileInfoBase> holder;
    bool saved = false;
    // A path already held by the group stops the change and names the holder; otherwise the entry
    // takes the path, and a null entry from a failed cast counts as not saved.
    auto tryGroup = [&] (auto& group, auto* entry) {
        const int found = group.indexOfPath (newPath);
        if (found >= 0)
        {
            holder = group.getFiles()[(size_t) found];
            return;
        }
        saved = entry != nullptr && entry->setPath (newPath);
    };
    if (isVoiceExtension (item.extension) || isKitExtension (item.extension))
    {
        // The extension picks the voice or the kit group.
        auto& group = isVoiceExtension (item.extension) ? *pack->getVoices() : *pack->getKits();
        tryGroup (group, dynamic_cast<RefVoiceFileInfo*> (item.entry.get()));
    }
    else if (auto group = pack->getCommonGroup (commonKindFromExtension (item.extension)))
        tryGroup (*group, dynamic_cast<RefCommonFileInfo*> (item.entry.get()));
    else
        return false;

    if (holder != nullptr)
    {
        showWarningBox (tr ("Error"),
                        tr ("Release_Warning_File_Exist_In_Pack_Head") + holder->getName()
                            + tr ("Release_Warning_File_Exist_In_Pack_Tail"),
                        false);
        return false;
    }
    if (! saved)
    {
        showWarningBox (tr ("Error"), tr ("Unknown_Error"), true);
        return false;
    }
    // On success only the changed row's icon is refreshed; the list is not rebuilt.
    for (auto& row : rows)
        if (row->getEntry() == item.entry)
        {
            row->setIconByKind();
            break;
        }
    return true;
}

// --- Job results -----------------------------------------------------------------------------

void PakContentComponent::afterExportContent (int result)
{
    if (result != 0)
        showWarningBox (tr ("Release_Export_Title"), tr ("Release_Export_Fail_Message"), false);
}

void PakContentComponent::warnSaveFailed()
{
    showWarningBox (tr ("Error"),
                    tr ("Release_Warning_File_Save_Error_Part1") + (pack != nullptr ? pack->getPath() : juce::String())
                        + tr ("Release_Warning_File_Save_Error_Part2"),
                    false);
}

void PakContentComponent::showAddedResults (bool voiceListFull, bool kitListFull, bool alreadyPresent, bool saveFailed)
{
    // Both full-list messages quote the limit of 128; the messages show in this order: already
    // present, voices full, kits full, save failed.
    const auto limit = juce::String::formatted ("%d", 128);
    if (alreadyPresent)
        showInfoBox (tr ("Warning"), tr ("Release_Warning_Content_Exist_Skip"), false);
    if (voiceListFull)
        showWarningBox (tr ("Release_Warning_Voi_Size_Full_Title"),
                        tr ("Release_Warning_Voi_Size_Full_Message_Head") + limit + tr ("Release_Warning_Voi_Size_Full_Message_Tail"),
                        false);
    if (kitListFull)
        showWarningBox (tr ("Release_Warning_Kit_Size_Full_Title"),
                        tr ("Release_Warning_Kit_Size_Full_Message_Head") + limit + tr ("Release_Warning_Kit_Size_Full_Message_Tail"),
                        false);
    if (saveFailed)
        warnSaveFailed();
}

void PakContentComponent::reshowKeepingScroll (const ReleaseEntries& select)
{
    // The scroll place is restored when this returns, after the rebuild and the new selection.
    ScrollKeeper keep (viewport);
    showPack (pack);
    selectEntries (select);
}

void PakContentComponent::afterImportContents (ReleaseEntries added, bool voiceListFull, bool kitListFull,
                                               bool alreadyPresent, bool saveFailed)
{
    showAddedResults (voiceListFull, kitListFull, alreadyPresent, saveFailed);
    // The rows are rebuilt only when something was added, and without keeping the scroll place;
    // the content event is told either way.
    if (! added.empty())
    {
        showPack (pack);
        selectEntries (added);
    }
    if (contentEvent != nullptr)
        contentEvent->contentsChanged();
}

void PakContentComponent::afterPasteContents (ReleaseEntries added, bool voiceListFull, bool kitListFull,
                                              bool alreadyPresent, bool saveFailed)
{
    // Unlike import, paste rebuilds keeping the scroll place, and does so before the messages
    // show.
    if (! added.empty())
        reshowKeepingScroll (added);
    showAddedResults (voiceListFull, kitListFull, alreadyPresent, saveFailed);
    if (contentEvent != nullptr)
        contentEvent->contentsChanged();
}

void PakContentComponent::afterDeleteContents (ReleaseEntries removed, bool saveFailed)
{
    if (saveFailed)
        warnSaveFailed();
    if (! removed.empty())
        reshowKeepingScroll ({});
    if (contentEvent != nullptr)
        contentEvent->contentsChanged();
}

// --- Drag-to-reorder -------------------------------------------------------------------------

std::unique_ptr<juce::Component> PakContentComponent::makeGhost (int index)
{
    const auto& row = *rows[(size_t) index];
    // The ghost copies the row's group index and entry only, not its selection.
    auto ghost = std::make_unique<MyListItem> (row.getIndex(), row.getEntry());
    ghost->makeGhost();
    return ghost;
}

int PakContentComponent::compareCells (int a, int b) const
{
    const auto& ra = *rows[(size_t) a];
    const auto& rb = *rows[(size_t) b];
    const auto ba = ra.getBounds(), bb = rb.getBounds();
    // The order is decided by contentPositionOrder from both rows' bounds and extensions.
    return contentPositionOrder ({ ba.getX(), ba.getY(), ba.getWidth(), ba.getHeight() }, ra.getItem().extension,
                                 { bb.getX(), bb.getY(), bb.getWidth(), bb.getHeight() }, rb.getItem().extension);
}

// order lists old row positions in their new order: {2, 0, 1} moves the third row to the front.
void PakContentComponent::applyCellOrder (const std::vector<int>& order)
{
    std::vector<std::unique_ptr<MyListItem>> sorted;
    for (int i : order)
        sorted.push_back (std::move (rows[(size_t) i]));
    rows = std::move (sorted);
    applyDragOrder();
}

void PakContentComponent::applyDragOrder()
{
    // Cells are placed first so that the new order shows even without a pack.
    placeCells();
    if (pack == nullptr)
        return;
    std::vector<ContentRowRef> refs;
    for (auto& row : rows)
        refs.push_back ({ row->getItem().extension, row->getIndex() });
    // Each ref pairs a row's extension with its group index; once committed, every row takes back
    // the index its ref then holds.
    if (commitContentOrder (*pack, refs))
    {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->setIndex (refs[i].index);
        return;
    }
    // Not saved: the pack's lists are back as they were; so are the rows,
    // with the same rows selected.
    warnSaveFailed();
    // Taken before showPack, which empties the selection.
    const auto selected = getSelectedFiles();
    ScrollKeeper keep (viewport);
    showPack (pack);
    selectEntries (selected);
}
