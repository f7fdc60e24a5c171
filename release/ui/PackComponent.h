#pragma once
// The pack list: one tile per pack of the open target, three to a row, in the
// page's viewport. Tiles are selected by click, Ctrl-click and rubber band;
// deleted, exported, copied and renamed through their menu or the keys; and
// reordered by dragging, which saves the target. Selection and every
// page-level effect go to the page through PackEvent. Message thread only.
#include "controls/CustomImageButton.h"
#include "controls/CustomSkinColor.h"
#include "controls/FileChooserSeam.h"
#include "release/model/ReleaseWaitingWindowDelegate.h"
#include "release/ui/ReleaseListEvents.h"
#include "release/ui/ReleaseListMachinery.h"
#include "release/ui/ReleasePackRenameWindow.h"

#include <memory>
#include <vector>

// The tile's picture: its pack's look in either state, the drag handle while
// selected, and the tile's menu. Presses go to the list.
class MyImageButton : public juce::ImageButton, public PackRenameDelegate
{
public:
    MyImageButton();

    // Tells the callback first, then shows the state.
    void setSelected (bool shouldBeSelected);
    void setSelectedLook (bool shouldBeSelected);
    bool isSelected() const { return selected; }

    void menuItemChosen (int id);
    void openRenameWindow();
    // The tile's menu as a right-click shows it.
    juce::PopupMenu buildMenu();
    // The tile menus shown so far.
    int getMenusShown() const { return menusShown; }

    void packRenamed (juce::String newName, std::shared_ptr<RefPackInfo> renamedPack) override;

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    DragComponent& getDragHandle() { return dragHandle; }

    std::shared_ptr<RefPackInfo> pack;
    RadioButtonCallBack* callback = nullptr;
    juce::Component* forwardTarget = nullptr;

private:
    bool selected = false;
    int menusShown = 0;
    MyMenuLookAndFeel menuLook;
    DragComponent dragHandle;
    int handleWidthDivisor = 3, handleHeightDivisor = 3;
};

// One tile: the pack picture and the pack's name below it, 120 x 144. A pack
// whose file was not read is drawn faded, with a red mark and a red name.
class ImageRadioControl : public juce::Component, public juce::Button::Listener
{
public:
    ImageRadioControl (std::shared_ptr<RefPackInfo> pack, RadioButtonCallBack* callback, juce::Component* owner);
    ~ImageRadioControl() override;

    void buttonClicked (juce::Button*) override {}
    // The name and the look of the pack's file state, again.
    void showPack();
    bool showsUnreadPack() const { return unreadLook; }
    void paintOverChildren (juce::Graphics& g) override;

    MyImageButton tileButton;
    std::unique_ptr<CustomImageButton> nameLabel;

private:
    bool unreadLook = false;
};

class PackComponent : public ReleaseGridList, public RadioButtonCallBack, public ReleaseWaitingWindowDelegate
{
public:
    PackComponent (PackEvent* packEvent, juce::Viewport* viewport);
    ~PackComponent() override;

    void addPack (std::shared_ptr<RefPackInfo> pack);
    void clearPacks();
    void refreshPackName (std::shared_ptr<RefPackInfo> pack);
    void deselectAll();
    void selectLastTile();

    const std::vector<std::unique_ptr<ImageRadioControl>>& getTiles() const { return tiles; }
    // The first tile of the pack, or null.
    ImageRadioControl* tileOf (const std::shared_ptr<RefPackInfo>& pack) const;
    const juce::String& getHintText() const { return hintText; }

    // --- RadioButtonCallBack ---------------------------------------------------------------
    void deleteSelectedPacks() override;
    void exportPack (PackPtr pack) override;
    void packClicked (PackPtr pack, bool selected) override;
    void renamePack (juce::String name, PackPtr pack) override;
    void copyPack (PackPtr pack) override;

    // --- ReleaseWaitingWindowDelegate ------------------------------------------------------
    void afterDeletePaks (ReleasePacks removed, bool saveFailed) override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

protected:
    int cellCount() const override { return (int) tiles.size(); }
    juce::Component* cellAt (int i) const override { return tiles[(size_t) i].get(); }
    bool isCellSelected (int i) const override { return tiles[(size_t) i]->tileButton.isSelected(); }
    std::unique_ptr<juce::Component> makeGhost (int index) override;
    void applyCellOrder (const std::vector<int>& order) override;
    bool dimsDroppedCells() const override { return true; }

private:
    void updateHeightAndHint();
    // The target the tiles' packs belong to.
    ReleaseTarget* target() const;
    void warnTargetSaveFailed();
    void focusList();

    PackEvent* packEvent;
    juce::String hintText;
    FileChooserSeam packChooser;
    std::vector<std::unique_ptr<ImageRadioControl>> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackComponent)
};
