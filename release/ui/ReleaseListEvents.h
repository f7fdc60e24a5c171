#pragma once
// What the Release page's lists tell the page, and what a pack tile tells its
// list. The page implements PackEvent and ContentEvent; every operation has
// an empty default.
#include "release/model/RefPackInfo.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

using PackPtr = std::shared_ptr<RefPackInfo>;

class PackEvent
{
public:
    virtual ~PackEvent() = default;
    // Forget every selected pack.
    virtual void clearPackSelection() {}
    // The pack taken out of the page's selection, appended again when
    // selected; a null pack with false after tiles were removed.
    virtual void setPackSelected (PackPtr, bool) {}
    // The pack's tile is going away.
    virtual void packRemoved (PackPtr) {}
    // Write the pack to the path (release job 4).
    virtual void exportPack (PackPtr, juce::String) {}
    virtual void copyToNewPack (PackPtr) {}
    // The pack has a new name: refresh its tile and the page's label.
    virtual void packRenamed (PackPtr) {}
    // The selected packs in selection order.
    virtual std::vector<PackPtr> getSelectedPacks() { return {}; }
};

class ContentEvent
{
public:
    virtual ~ContentEvent() = default;
    // Copy the list's selected entries into a new pack.
    virtual void copyToNewPack() {}
    virtual void focusPackList() {}
    // Recount the target's totals and the shown pack's numbers.
    virtual void contentsChanged() {}
};

// Told when the content list's filter changes.
class ShowTypeChangeDelegate
{
public:
    virtual ~ShowTypeChangeDelegate() = default;
    virtual void showTypeChanged() {}
};

// What a pack tile tells its list.
class RadioButtonCallBack
{
public:
    virtual ~RadioButtonCallBack() = default;
    virtual void deleteSelectedPacks() {}
    virtual void exportPack (PackPtr) {}
    virtual void packClicked (PackPtr, bool) {}
    virtual void renamePack (juce::String, PackPtr) {}
    virtual void copyPack (PackPtr) {}
};
