#pragma once
// The content list: the content files of one pack as rows of a three-column
// grid in the page's viewport, filtered by kind. Rows are selected by click,
// Ctrl-click and rubber band; copied and pasted through the program-wide
// clipboard; deleted, exported, imported and renamed; inspected in the
// attribute window; and reordered by dragging. Long work runs as release jobs
// whose results come back here. Message thread only.
#include "controls/CustomSkinColor.h"
#include "controls/FileChooserSeam.h"
#include "release/model/ReleaseJob.h"
#include "release/ui/MyListItem.h"
#include "release/ui/ReleaseContentAttributeWindow.h"
#include "release/ui/ReleaseListEvents.h"
#include "release/ui/ReleaseListMachinery.h"

#include <memory>
#include <vector>

// The copied content files of every content list, for pasting into any pack.
extern std::vector<ContentFileItem> contentClipboard;

class PakContentComponent : public ReleaseGridList,
                            public ReleaseWaitingWindowDelegate,
                            public ReleaseContentAttributeWindowDelegate
{
public:
    PakContentComponent (ContentEvent* contentEvent, juce::Viewport* viewport);
    ~PakContentComponent() override;

    // Filters: 0 all kinds, 1 voices and kits, 2 styles, 3 pad data, 4 arpeggios.
    enum ShowType
    {
        showAll = 0,
        showVoices = 1,
        showStyles = 2,
        showPadData = 3,
        showArpeggios = 4
    };

    // Rebuilds every row for the pack (null: an empty list, size unchanged).
    void showPack (std::shared_ptr<RefPackInfo> pack);
    void setShowType (int type);
    int getShowType() const { return showType; }
    std::shared_ptr<RefPackInfo> currentPack() const { return pack; }
    void addShowTypeListener (ShowTypeChangeDelegate* listener);
    void removeShowTypeListener (ShowTypeChangeDelegate* listener);

    std::vector<ContentFileItem> getSelectedEntries() const;
    std::vector<std::shared_ptr<RefFileInfoBase>> getSelectedFiles() const;

    void copySelection();
    void pasteEntries (const std::vector<ContentFileItem>& items);
    void pasteClipboard() { pasteEntries (contentClipboard); }
    void deleteSelected();
    void exportEntry (const ContentFileItem& item);
    void importFiles (const std::vector<juce::String>& paths);
    void openAttributeWindow (const ContentFileItem& item);

    void selectEntries (const std::vector<std::shared_ptr<RefFileInfoBase>>& entries);
    void itemSelectionChanged (MyListItem* row, bool keepOthers);
    void clearSelection();
    // The pack's lists follow the rows' display order, and the pack is saved.
    void applyDragOrder();

    // The list's own menu (a right-click on its background).
    juce::PopupMenu buildPasteMenu();
    ContentEvent* getContentEvent() const { return contentEvent; }
    const std::vector<std::unique_ptr<MyListItem>>& getRows() const { return rows; }
    const std::vector<MyListItem*>& getSelectedRows() const { return selectedRows; }
    int getMinHeight() const { return minHeight; }

    // --- ReleaseContentAttributeWindowDelegate -----------------------------------------------
    bool contentFileChanged (ContentFileItem item, juce::String newPath) override;

    // --- ReleaseWaitingWindowDelegate --------------------------------------------------------
    void afterExportContent (int result) override;
    void afterImportContents (ReleaseEntries added, bool voiceListFull, bool kitListFull, bool alreadyPresent,
                              bool saveFailed) override;
    void afterPasteContents (ReleaseEntries added, bool voiceListFull, bool kitListFull, bool alreadyPresent,
                             bool saveFailed) override;
    void afterDeleteContents (ReleaseEntries removed, bool saveFailed) override;

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    static constexpr int cellWidth = 210, cellHeight = 30;

protected:
    int cellCount() const override { return (int) rows.size(); }
    juce::Component* cellAt (int i) const override { return rows[(size_t) i].get(); }
    bool isCellSelected (int i) const override { return rows[(size_t) i]->isSelected(); }
    std::unique_ptr<juce::Component> makeGhost (int index) override;
    void applyCellOrder (const std::vector<int>& order) override;
    int compareCells (int a, int b) const override;

private:
    void showAddedResults (bool voiceListFull, bool kitListFull, bool alreadyPresent, bool saveFailed);
    void warnSaveFailed();
    // Rebuilds the rows for the same pack and selects the entries, keeping the scroll place.
    void reshowKeepingScroll (const ReleaseEntries& select);
    void focusList();

    MyMenuLookAndFeel menuLook;
    std::vector<MyListItem*> selectedRows;
    int showType = showAll;
    int minHeight = -1;
    ContentEvent* contentEvent;
    std::shared_ptr<RefPackInfo> pack;
    std::vector<std::unique_ptr<MyListItem>> rows;
    FileChooserSeam exportChooser;
    std::vector<ShowTypeChangeDelegate*> showTypeListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PakContentComponent)
};
