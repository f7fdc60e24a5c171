#pragma once
// One row of the content list: a content file of the shown pack as its kind
// icon and name. The row keeps its selected state, shows a drag handle while
// selected, offers a context menu whose actions mostly run on the list, is
// renamed in place, and opens its file in the editor of its kind on a
// double-click.
#include "controls/CustomSkinColor.h"
#include "controls/CustomTextEditor.h"
#include "release/model/ReleaseJob.h"
#include "release/ui/ContentFileOpener.h"
#include "release/ui/ReleaseListMachinery.h"

#include <memory>

class PakContentComponent;

class MyListItem : public juce::Component
{
public:
    MyListItem (int index, std::shared_ptr<RefFileInfoBase> entry);
    ~MyListItem() override;

    // Both icons of the entry's kind (none for arpeggios and pad data).
    void setIconByKind();
    // Inverts the selection and tells the list; the others stay selected when
    // Ctrl is held now or alone is false.
    void toggleSelected (bool alone);
    // The look of the state alone, telling nobody (the list's rubber band, ghosts).
    void setSelectedLook (bool shouldBeSelected);
    bool isSelected() const { return selected; }
    // A drag ghost: shown selected, its handle tells nobody.
    void makeGhost();

    void beginRename();
    void filterRenameText();
    void commitRename();
    // 0 renamed or unchanged; -2 another entry of the list has the name; -1
    // the pack could not be saved (the old name stays).
    int renameEntry (const juce::String& name);
    void menuItemChosen (int id);
    // The row's context menu as a right-click shows it.
    juce::PopupMenu buildMenu();
    // The context menus shown so far.
    int getMenusShown() const { return menusShown; }

    std::shared_ptr<RefFileInfoBase> getEntry() const { return entry; }
    ContentFileItem getItem() const { return { entry, entry != nullptr ? entry->getExtension() : juce::String() }; }
    int getIndex() const { return index; }
    void setIndex (int newIndex) { index = newIndex; }
    DragComponent& getDragHandle() { return dragHandle; }
    newTextEditor* getRenameEditor() const { return renameEditor.get(); }
    const juce::Image& getNormalIcon() const { return normalIcon; }
    // Where the name is drawn and the rename editor sits.
    juce::Rectangle<int> nameArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    PakContentComponent* list() const;

    std::shared_ptr<RefFileInfoBase> entry;
    int index = -1;
    std::unique_ptr<juce::PopupMenu> menu;
    DragComponent dragHandle;
    MyMenuLookAndFeel menuLook;
    bool selected = false;
    bool ghost = false;
    int menusShown = 0;
    juce::Image normalIcon, selectedIcon;
    int rightMargin = 20;
    int leftMargin = 10;
    std::unique_ptr<newTextEditor> renameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyListItem)
};
