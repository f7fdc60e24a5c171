/*
 * Builds the pack list's tiles and the list that holds them. Each ImageRadioControl pairs a
 * MyImageButton (the picture, a drag handle shown only while selected, and a right-click menu)
 * with a name label. The button passes presses, drags and releases to its owner list, reports
 * selection changes to its RadioButtonCallBack before it shows them, and sends menu choices to
 * that same callback. PackComponent lays the tiles out through ReleaseGridList's grid, runs
 * rubber-band selection, and reports selection, removal and renames to the page through PackEvent.
 * Deletion runs as a ReleaseWaitingWindow job whose result comes back in afterDeletePaks, and a
 * drag reorder saves the target, putting the tiles back if that save fails.
 */
#include "release/ui/PackComponent.h"

#include "controls/MessageBoxes.h"
#include "release/model/ReleaseManager.h"
#include "release/ui/ReleaseListPictures.h"
#include "release/ui/ReleaseWaitingWindow.h"
#include "shared/AppFolders.h"
#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"

#include <algorithm>

namespace
{
// Looks the key up in the shared LanguageManager each time it is called, so the text follows the
// current language.
juce::String tr (const char* key) { return LanguageManager::getInstance()->translate (key); }

// Takes keyboard focus away from whichever component holds it, anywhere in the window, so an
// editor that is still open gives up its focus before a menu or a lasso starts.
void giveAwayFocus()
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}
} // namespace

// --- MyImageButton ---------------------------------------------------------------------

MyImageButton::MyImageButton()
{
    // The handle is a hidden child; setSelectedLook makes it visible only while the tile is
    // selected.
    addChildComponent (dragHandle);
    // The first look is set without calling setSelected, so building a tile never tells the page
    // it changed.
    setSelectedLook (false);
}

void MyImageButton::setSelected (bool shouldBeSelected)
{
    // A drag ghost is built with a null callback, so for a ghost only the look changes.
    if (callback != nullptr)
        callback->packClicked (pack, shouldBeSelected);
    setSelectedLook (shouldBeSelected);
}

void MyImageButton::setSelectedLook (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    // The tile picture swaps between its plain and its selected form, and the handle's visibility
    // follows the same flag.
    setReleasePicture (*this, selected ? ReleaseListPictures::PackTileOn : ReleaseListPictures::PackTile);
    repaint();
    dragHandle.setVisible (selected);
}

void MyImageButton::resized()
{
    const int w = getWidth(), h = getHeight();
    // The handle takes the middle share of the tile given by the divisors. For a 120 x 120 picture
    // and divisors of 3: x = 60 - 120 / 6 = 40, y = 40, size 40 x 40, which is the middle third in
    // each direction.
    dragHandle.setBounds (w / 2 - w / (2 * handleWidthDivisor), h / 2 - h / (2 * handleHeightDivisor),
                          w / handleWidthDivisor, h / handleHeightDivisor);
}

juce::PopupMenu MyImageButton::buildMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    // The item ids 1 to 4 are the cases of menuItemChosen's switch, so the two must change
    // together.
    menu.addItem (1, tr ("Release_Menu_Delete_Pack"));
    menu.addItem (2, tr ("Release_Menu_Export_Pack"));
    menu.addItem (3, tr ("Release_Menu_Copy"));
    menu.addItem (4, tr ("Release_Menu_Rename"));
    return menu;
}

void MyImageButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        giveAwayFocus();
        menuLook.dividerCount = 3;
        // Counts every right-click menu opened, for getMenusShown.
        ++menusShown;
        // The menu runs asynchronously. Its callback holds a SafePointer, so a choice that arrives
        // after the tile is gone does nothing.
        buildMenu().showMenuAsync (menuOptionsAt (e),
                                   new menuCallBack ([self = juce::Component::SafePointer<MyImageButton> (this)] (int id) {
                                       if (self != nullptr)
                                           self->menuItemChosen (id);
                                   }));
        // A right-click on a selected tile keeps the selection as it is.
        if (selected)
            return;
    }
    // The press goes to the list in the list's own coordinates. A right-click on an unselected
    // tile reaches the list too, and the list's press handling then selects it. A right-click on a
    // selected tile has already returned above.
    if (forwardTarget != nullptr)
        forwardTarget->mouseDown (e.getEventRelativeTo (forwardTarget));
}

void MyImageButton::mouseDrag (const juce::MouseEvent& e)
{
    // Drags go to the list as well, so its lasso sees one gesture even when it crosses tiles.
    if (forwardTarget != nullptr)
        forwardTarget->mouseDrag (e.getEventRelativeTo (forwardTarget));
}

void MyImageButton::mouseUp (const juce::MouseEvent& e)
{
    // The release ends the list's lasso in the list's coordinates.
    if (forwardTarget != nullptr)
        forwardTarget->mouseUp (e.getEventRelativeTo (forwardTarget));
}

void MyImageButton::menuItemChosen (int id)
{
    // A tile with no callback (a ghost) ignores its menu.
    if (callback == nullptr)
        return;
    switch (id)
    {
        // Delete acts on the whole selection rather than on this tile alone. The right-click that
        // opened the menu has kept or made this tile part of that selection.
        case 1: callback->deleteSelectedPacks(); break;
        case 2: callback->exportPack (pack); break;
        case 3: callback->copyPack (pack); break;
        // Rename opens a window; the new name comes back through packRenamed.
        case 4: openRenameWindow(); break;
        default: break;
    }
}

void MyImageButton::openRenameWindow()
{
    // The window is given this button both as its owner and as its delegate, so its result arrives
    // in packRenamed below.
    auto* window = new ReleasePackRenameWindow (this, pack);
    window->setDelegate (this);
    showOverlayDialog (window, true, tr ("Release_Menu_Rename"), juce::Justification::centred, false);
}

// The button only passes the name on; PackComponent::renamePack changes the pack and warns if that
// fails.
void MyImageButton::packRenamed (juce::String newName, std::shared_ptr<RefPackInfo> renamedPack)
{
    if (callback != nullptr)
        callback->renamePack (newName, renamedPack);
}

// --- ImageRadioControl ---------------------------------------------------------------------

ImageRadioControl::ImageRadioControl (std::shared_ptr<RefPackInfo> pack, RadioButtonCallBack* callback, juce::Component* owner)
{
    // A tile is 120 x 144: a 120 x 120 picture at the top and a 24-high name strip at y 120.
    setSize (120, 144);
    tileButton.pack = pack;
    tileButton.callback = callback;
    // The list receives the picture's presses. The handle's drag delegate is the owner only if the
    // owner is a DragDelegate; otherwise dynamic_cast leaves it null.
    tileButton.forwardTarget = owner;
    tileButton.getDragHandle().dragDelegate = dynamic_cast<DragDelegate*> (owner);
    tileButton.setBounds (0, 0, 120, 120);
    addAndMakeVisible (tileButton);

    nameLabel = std::make_unique<CustomImageButton>();
    nameLabel->setFont (createAppFont (18.0f));
    nameLabel->setJustification (juce::Justification::centred);
    nameLabel->setTextInsets (0, 0, 0, 0);
    nameLabel->setBounds (0, 120, 120, 24);
    // This control listens to the label but does nothing on a click. The destructor removes the
    // listener.
    nameLabel->addListener (this);
    addAndMakeVisible (*nameLabel);
    // Runs last, once the label exists, to set the first name and file-state look.
    showPack();
}

ImageRadioControl::~ImageRadioControl() { nameLabel->removeListener (this); }

void ImageRadioControl::showPack()
{
    const auto& pack = tileButton.pack;
    // Only an existing pack that cannot be read gets the unread look. A null pack shows an empty
    // name drawn normally.
    unreadLook = pack != nullptr && ! pack->isReadable();
    nameLabel->setText (pack != nullptr ? pack->getName() : juce::String());
    // The red matches the badge in paintOverChildren and the page's red pack name.
    nameLabel->setTextColour (unreadLook ? 0xFFBC3D59 : 0xFFFFFFFF);
    // Fades the picture, not the name, which turns red instead.
    tileButton.setAlpha (unreadLook ? 0.45f : 1.0f);
    nameLabel->repaint();
    repaint();
}

void ImageRadioControl::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children, so the badge lies on top of the picture.
    if (! unreadLook)
        return;
    // A red badge with a white "!" in the picture's top right corner.
    const juce::Rectangle<float> badge (88.0f, 6.0f, 26.0f, 26.0f);
    // The badge spans x 88 to 114, which leaves 6 px to the 120-wide edge, the same as its 6 px
    // top inset.
    g.setColour (juce::Colour (0xFFBC3D59));
    g.fillEllipse (badge);
    g.setColour (juce::Colours::white);
    g.setFont (createAppFont (20.0f).boldened());
    g.drawText ("!", badge, juce::Justification::centred, false);
}

// --- PackComponent -------------------------------------------------------------------------

PackComponent::PackComponent (PackEvent* events, juce::Viewport* view)
    : ReleaseGridList (view, packListGrid), packEvent (events)
{
    // Keeps the rubber band above the tiles that are added after it.
    lassoRect.setAlwaysOnTop (true);
    addAndMakeVisible (lassoRect);
    // The drop marker is 2 px wide and as tall as a tile picture. It is hidden until a drag shows
    // it.
    dropMarker.setBounds (0, 0, 2, 120);
    addChildComponent (dropMarker);
    // Lets Delete and F2 reach keyPressed once the list has focus.
    setWantsKeyboardFocus (true);
}

PackComponent::~PackComponent()
{
    // The auto-scroll worker is stopped before any member goes away. The ghosts are cleared before
    // the tiles they were made from.
    stopAutoScrollWorker();
    ghostCells.clear();
    tiles.clear();
}

void PackComponent::focusList()
{
    // Called after clicks so the keys work right away. A list that is not showing is left alone.
    if (isShowing())
        grabKeyboardFocus();
}

void PackComponent::updateHeightAndHint()
{
    // The height grows with the tile count. The hint is stored as a key and translated in paint,
    // so a language change shows at the next repaint.
    setSize (getWidth(), packListHeight ((int) tiles.size()));
    hintText = tiles.empty() ? "Release_Create_Pack_Hint" : "";
    repaint();
}

void PackComponent::addPack (std::shared_ptr<RefPackInfo> pack)
{
    // The list is both the tile's callback and its owner for forwarded mouse events.
    auto tile = std::make_unique<ImageRadioControl> (std::move (pack), this, this);
    // The new tile takes the grid cell whose index is the tile count before it is added: the
    // fourth tile goes to cell 3.
    const auto r = grid.cellBounds ((int) tiles.size());
    tile->setBounds (r.x, r.y, r.width, r.height);
    addAndMakeVisible (*tile);
    tiles.push_back (std::move (tile));
    updateHeightAndHint();
}

void PackComponent::clearPacks()
{
    // Drag state is dropped first, so no ghost or grabbed pointer outlives the tiles.
    ghostCells.clear();
    grabbedCell = nullptr;
    for (auto& tile : tiles)
    {
        // Each pack is reported removed, so the page takes it out of its selection before the tile
        // goes.
        if (packEvent != nullptr)
            packEvent->packRemoved (tile->tileButton.pack);
        removeChildComponent (tile.get());
    }
    tiles.clear();
    updateHeightAndHint();
    // A null pack changes no selection; the page only redraws its views from what is still
    // selected, which by now is nothing.
    if (packEvent != nullptr)
        packEvent->setPackSelected (nullptr, false);
}

ImageRadioControl* PackComponent::tileOf (const std::shared_ptr<RefPackInfo>& pack) const
{
    // A linear search that compares shared_ptr identity, so two tiles for the same pack object
    // would return the first.
    for (auto& tile : tiles)
        if (tile->tileButton.pack == pack)
            return tile.get();
    return nullptr;
}

void PackComponent::refreshPackName (std::shared_ptr<RefPackInfo> pack)
{
    // Only an existing tile and a non-null pack are refreshed.
    if (auto* tile = tileOf (pack); tile != nullptr && pack != nullptr)
        tile->showPack();
}

void PackComponent::deselectAll()
{
    for (auto& tile : tiles)
        tile->tileButton.setSelected (false);
}

void PackComponent::selectLastTile()
{
    if (! tiles.empty())
        tiles.back()->tileButton.setSelected (true);
}

void PackComponent::paint (juce::Graphics& g)
{
    // The hint is set only when there are no tiles, so a filled list paints nothing of its own.
    if (hintText.isEmpty())
        return;
    g.setColour (juce::Colours::white);
    g.setFont (createAppFont (22.0f));
    // The stored key is translated at paint time.
    g.drawText (tr (hintText.toRawUTF8()), getLocalBounds(), juce::Justification::centred, true);
}

// --- Selecting -------------------------------------------------------------------------------

void PackComponent::mouseDown (const juce::MouseEvent& e)
{
    // An open rename editor commits first.
    giveAwayFocus();
    // Presses are ignored while this list or its parent is disabled, so no lasso starts.
    if (! isEnabled() || (getParentComponent() != nullptr && ! getParentComponent()->isEnabled()))
        return;
    // Every press starts a lasso at the press point, even one forwarded from a tile.
    beginLasso (e.position);
    // A right button never drags a band. The lasso ends at once, so the press selects like a
    // click.
    if (e.mods.isRightButtonDown())
        mouseUp (e);
    focusList();
}

void PackComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (lassoActive && ! e.mods.isRightButtonDown())
        stretchLasso (e.position);
}

void PackComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! lassoActive)
        return;
    // The code indexes the result by tile position, so it must hold one flag per tile.
    const auto hits = endLasso();
    const bool ctrl = e.mods.isCtrlDown();
    // Without Ctrl the page's list is emptied first. Every tile that is hit or was selected is
    // then set to whether it was hit, so the band alone decides. With A selected and a band over B
    // only: A goes off, B goes on.
    if (! ctrl && packEvent != nullptr)
        packEvent->clearPackSelection();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        auto& button = tiles[i]->tileButton;
        if (! ctrl)
        {
            if (hits[i] || button.isSelected())
                button.setSelected (hits[i]);
        }
        else if (hits[i])
            button.setSelected (! (button.isSelected() && tiles[i]->getBounds().contains (e.position.toInt())));
    }
}

void PackComponent::packClicked (PackPtr pack, bool selected)
{
    // The page updates its selection first, then the list takes focus so the keys act on it.
    if (packEvent != nullptr)
        packEvent->setPackSelected (pack, selected);
    focusList();
}

bool PackComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Delete works only with no Shift, Ctrl or Alt held. F2 works with no modifier, and only when
    // exactly one pack is selected, whose tile opens its rename window.
    if (key.getKeyCode() == juce::KeyPress::deleteKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        deleteSelectedPacks();
    else if (key.getKeyCode() == juce::KeyPress::F2Key && ! mods.isAnyModifierKeyDown() && packEvent != nullptr)
    {
        const auto selected = packEvent->getSelectedPacks();
        if (selected.size() == 1)
            if (auto* tile = tileOf (selected.front()))
                tile->tileButton.openRenameWindow();
    }
    // Returns false even after acting, so the key still travels on to parent components.
    return false;
}

// --- Tile actions ----------------------------------------------------------------------------

void PackComponent::deleteSelectedPacks()
{
    // No selection means no question is asked.
    if (packEvent == nullptr || packEvent->getSelectedPacks().empty())
        return;
    showConfirmBox (tr ("Release_Delete_Packs_Title"), tr ("Release_Delete_Packs_Message"), tr ("OK"), tr ("Cancel"),
                    [self = juce::Component::SafePointer<PackComponent> (this)] (int answer) {
                        if (answer != 1 || self == nullptr)
                            return;
                        // The job deletes on a worker thread and reports to the list through
                        // afterDeletePaks.
                        auto* window = new ReleaseWaitingWindow (deletePacks);
                        window->setDeletePacksJob (self->packEvent->getSelectedPacks());
                        window->addDelegate (self.getComponent());
                        window->launchThread();
                    });
}

void PackComponent::exportPack (PackPtr pack)
{
    if (pack == nullptr)
        return;
    FileChoiceRequest request;
    request.title = tr ("Release_Export_Pack_Title");
    // The chooser opens at the pack's own file.
    request.start = juce::File (pack->getPath());
    request.patterns = juce::String ("*") + ContentFileExtensions::HVPack;
    request.save = true;
    packChooser.choose (request, [this, pack] (const juce::File& chosen) {
        // A cancelled chooser returns a default File and stops here.
        if (chosen == juce::File())
            return;
        // The chosen folder is remembered before the page runs the export job.
        setReleasePackFolder (chosen.getParentDirectory().getFullPathName());
        if (packEvent != nullptr)
            packEvent->exportPack (pack, chosen.getFullPathName());
    });
}

void PackComponent::copyPack (PackPtr pack)
{
    if (packEvent != nullptr)
        packEvent->copyToNewPack (pack);
}

void PackComponent::renamePack (juce::String name, PackPtr pack)
{
    if (pack == nullptr)
        return;
    // An empty name or a failed save leaves the old name.
    if (pack->rename (name))
    {
        // The page then refreshes the tile's name and its own label.
        if (packEvent != nullptr)
            packEvent->packRenamed (pack);
    }
    else
        showWarningBox (tr ("Release_Warning_Rename_Failed_Title"), tr ("Release_Warning_Rename_Failed_Message"), false);
}

ReleaseTarget* PackComponent::target() const
{
    // Gives the owner of the first tile's pack that has one. With no tiles, or no owners, it falls
    // back to the manager's current target when the manager exists.
    for (auto& tile : tiles)
        if (auto* owner = tile->tileButton.pack != nullptr ? tile->tileButton.pack->getOwner() : nullptr)
            return owner;
    return ReleaseManager::exists() ? ReleaseManager::getInstance()->getCurrentTarget() : nullptr;
}

void PackComponent::warnTargetSaveFailed()
{
    auto* t = target();
    // The path part is left empty when there is no target.
    showWarningBox (tr ("Error"),
                    tr ("Release_Warning_File_Save_Error_Part1") + (t != nullptr ? t->getPath() : juce::String())
                        + tr ("Release_Warning_File_Save_Error_Part2"),
                    false);
}

void PackComponent::afterDeletePaks (ReleasePacks removed, bool saveFailed)
{
    // A failed save is reported even when nothing was removed.
    if (saveFailed)
        warnTargetSaveFailed();
    if (removed.empty())
        return;
    // The scroll position is kept, because the relayout and resize below may move the view; it is
    // set back at the end.
    const int scrollY = viewport != nullptr ? viewport->getViewPositionY() : 0;
    ghostCells.clear();
    grabbedCell = nullptr;
    for (const auto& pack : removed)
    {
        if (packEvent != nullptr)
            packEvent->packRemoved (pack);
        // The search runs from the back and removes only the last tile holding the pack.
        // std::next(it).base() turns the reverse iterator into a forward one at the same element:
        // a reverse iterator at index 2 has base() at 3, and std::next(it).base() at 2.
        for (auto it = tiles.rbegin(); it != tiles.rend(); ++it)
            if ((*it)->tileButton.pack == pack)
            {
                removeChildComponent (it->get());
                tiles.erase (std::next (it).base());
                break;
            }
    }
    // The remaining tiles move to their new cells before the height and hint are updated.
    placeCells();
    updateHeightAndHint();
    if (packEvent != nullptr)
        packEvent->setPackSelected (nullptr, false);
    if (viewport != nullptr)
        viewport->setViewPosition (viewport->getViewPositionX(), scrollY);
}

// --- Drag-to-reorder -------------------------------------------------------------------------

std::unique_ptr<juce::Component> PackComponent::makeGhost (int index)
{
    // A ghost is a new tile for the same pack with no callback, so its selected look never reaches
    // the page.
    auto ghost = std::make_unique<ImageRadioControl> (tiles[(size_t) index]->tileButton.pack, nullptr, this);
    ghost->tileButton.setSelectedLook (true);
    return ghost;
}

void PackComponent::applyCellOrder (const std::vector<int>& order)
{
    // The old order of tile pointers is kept so a failed save can restore it.
    std::vector<ImageRadioControl*> before;
    for (auto& tile : tiles)
        before.push_back (tile.get());
    std::vector<std::unique_ptr<ImageRadioControl>> sorted;
    // order[i] is the old index of the tile that ends up at i: tiles A, B, C with order {2, 0, 1}
    // become C, A, B.
    for (int i : order)
        sorted.push_back (std::move (tiles[(size_t) i]));
    tiles = std::move (sorted);
    placeCells();

    auto* t = target();
    // Without a target the new order exists only on screen.
    if (t == nullptr)
        return;
    std::vector<std::shared_ptr<RefPackInfo>> packs;
    for (auto& tile : tiles)
        packs.push_back (tile->tileButton.pack);
    bool changed = false;
    if (commitPackOrder (*t, packs, changed))
        return;
    // Not saved: the target's order is back, and so are the tiles.
    warnTargetSaveFailed();
    // Sorting by each tile's position in the saved order restores it. C, A, B map to positions 2,
    // 0, 1, which gives A, B, C; the page's packs stay as the target put them back.
    std::stable_sort (tiles.begin(), tiles.end(), [&before] (const auto& a, const auto& b) {
        return std::find (before.begin(), before.end(), a.get()) < std::find (before.begin(), before.end(), b.get());
    });
    placeCells();
}
